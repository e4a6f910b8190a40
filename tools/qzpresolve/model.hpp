// A model as the tool reads it from an MPS or an LP file, and how the tool
// names an item of an LP in what it says.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

struct MpsModel {
  std::string name;
  // The objective constant: a right-hand side r on the objective row adds -r.
  // The sense comes from the OBJSENSE section (minimise without one); integer
  // columns (markers, BV, UI and LI bounds) are flagged in lp.integer.
  qz::LP lp;
  std::vector<std::string> rowNames, colNames;
  // The first column whose bounds cross (UP below LO), described with its
  // line ("column X: lower bound 3 above upper bound 1.5 (line 12)"); empty
  // when there is none. Such a model is read, and is infeasible.
  std::string crossedBound;
  // What the reader took differently from what the file may have meant, one
  // line each ("column X: UP bound -2 without a lower bound: the lower bound
  // is -infinity, not 0 (line 12)").
  std::vector<std::string> warnings;
};

// "column 3 (X)": an item of an LP by its 1-based number, with its name when
// names has it. index is 0-based.
std::string itemName(const char* kind, int index, const std::vector<std::string>* names = nullptr);

}  // namespace qzclp
