// Reading and writing models: MPS (mps_files.hpp) and CPLEX LP files, told
// apart by the name (".lp" or ".lp.gz" is LP), written as text with every
// number in the shortest form that reads back to the same double, whole
// (gzipped when the name ends in ".gz") through a temporary file that is
// renamed.
#pragma once

#include <string>
#include <vector>

#include "mps_files.hpp"
#include "qzpresolve.hpp"

namespace qzclp {

// Whether a file name is that of an LP file (".lp", ".lp.gz").
bool isLpFile(const std::string& path);

// Reads an MPS or an LP file, by its name (readMps, readLp).
MpsModel readModelFile(const std::string& path);

// Writes an MPS or an LP file, by its name (writeMps; lpText after
// withRangeColumns and the constant's column).
void writeModelFile(const std::string& path, const qz::LP& lp, const std::string& name,
                    const std::vector<std::string>& rowNames,
                    const std::vector<std::string>& colNames, const MpsWriteOptions& options);

// Reads a CPLEX LP file, gzipped or not, through CoinLpIO: its sense
// (Minimize or Maximize), objective constant, bounds and integer columns
// (Generals, Binaries). A missing file, one CoinLpIO cannot read, and one
// whose names CoinLpIO refuses (it would put names of its own in their place)
// throw std::runtime_error with one line naming the file and the fault.
MpsModel readLp(const std::string& path);

// The LP as a CPLEX LP file that CoinLpIO and GLPK's glpsol --lp read: every
// column in the objective (with its zero cost), so that readers number the
// columns as the model does, then the rows in order, the bounds and the
// integer columns. The format has no ranged and no free rows, and GLPK no
// objective constant: a ranged or free row (write the ranged ones with
// withRangeColumns), a name the format does not take and a constant (write
// it as a column, MpsWriteOptions::constantColumn) throw std::runtime_error
// naming it.
std::string lpText(const qz::LP& lp, const std::string& name,
                   const std::vector<std::string>& rowNames,
                   const std::vector<std::string>& colNames);

// The LP with its objective constant as the cost of a column fixed at 1 and
// in no row, named name, behind the others; the LP as it is when name is
// empty or the constant is 0.
struct ConstantColumn {
  qz::LP lp;
  std::vector<std::string> colNames;
};
ConstantColumn withConstantColumn(const qz::LP& lp, const std::vector<std::string>& colNames,
                                  const std::string& name);

// The LP with each ranged row lo <= a x <= up written as the equality
// a x - s = 0 and a column s of its own with the bounds [lo, up], cost 0 and
// the name QZ_RANGE_<row> (with a number behind it when that is taken), behind
// the other columns in the order of the rows: the form an LP file can hold,
// exactly (the bounds are the row's own). rows[k] is the row of range column
// columns[k]; both empty when no row is ranged.
struct RangeColumns {
  qz::LP lp;
  std::vector<std::string> colNames;
  std::vector<int> columns, rows;
};
RangeColumns withRangeColumns(const qz::LP& lp, const std::vector<std::string>& rowNames,
                              const std::vector<std::string>& colNames);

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

// A name that none of names is: base, else base with a number behind it.
std::string unusedName(const std::vector<std::string>& names, const std::string& base);

}  // namespace qzclp
