// Writing models as text, every number in the shortest form that reads back
// to the same double, and files written whole (gzipped when the name ends in
// ".gz") through a temporary file that is renamed.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

// Whether every name can stand in a file whose fields are separated by
// blanks: none empty, none with a blank or a control character in it.
bool blankFreeNames(const std::vector<std::string>& names);

// The LP as free-format MPS: NAME, OBJSENSE (for a maximisation when
// objsenseSection), ROWS (the objective row first, under a name no row has),
// COLUMNS (integer columns between MARKER lines), RHS (the objective
// constant c0 as the objective row's right-hand side -c0, as CoinUtils and
// CLP read it), RANGES and BOUNDS. A ranged row is a G row with the range
// up - lo. The names must be blank-free.
std::string freeMpsText(const qz::LP& lp, const std::string& name,
                        const std::vector<std::string>& rowNames,
                        const std::vector<std::string>& colNames, bool objsenseSection);

// Writes text to path whole and atomically, gzipped when path ends in ".gz".
// Throws std::runtime_error naming path and the reason.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace qzclp
