/*
 * Reads HiGHS solution and basis files into a SolutionData and builds the text of a solution file
 * from one. A Cursor holds the file's lines, and readSection walks one list of columns or rows,
 * matches its items to the model by position and name, and hands the fields to a callback that
 * stores them. An Items object passes from section to section, so that the primal, dual and basis
 * parts must list the same items. Values have to be read before the basis, because one basis code
 * is resolved by looking at them. The writer leaves out free rows, which the reader accepts and
 * fills in.
 */
#include "highs_files.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "text_lines.hpp"

namespace qzclp {
namespace {

constexpr const char* kBasisMagic = "HiGHS_basis_file";

bool isFree(double lower, double upper) { return std::isinf(lower) && std::isinf(upper); }

// The file's lines in memory, walked with a cursor; faults name the line.
class Cursor {
 public:
  // The whole file is loaded at once and lines_ does not change afterwards, so references returned
  // by peek stay valid as the cursor moves on.
  explicit Cursor(const std::string& path) : path_(path) {
    Lines file(path);
    std::string line;
    while (file.next(line)) lines_.push_back(line);
  }
  // Trailing blank lines still count as lines here; the answer means "nothing left" only after
  // peek has skipped them.
  bool atEnd() const { return at_ >= lines_.size(); }
  // The next line that is not blank, without taking it; "" at the end.
  const std::string& peek() {
    while (at_ < lines_.size() && words(lines_[at_]).empty()) ++at_;
    // peek returns a reference, so the empty string for the end of the file has to outlive the
    // call.
    static const std::string none;
    return at_ < lines_.size() ? lines_[at_] : none;
  }
  // The next non-blank line, taken; a fault at the end of the file.
  std::string take(const char* expected) {
    // Skipping blanks first makes the test below catch a file that ends in blank lines as
    // truncated.
    peek();
    if (atEnd())
      throw std::runtime_error(path_ + ": truncated: the file ends where " + expected +
                               " should follow");
    // After the increment at_ is the 1-based number of the line just taken, which fail prints:
    // taking the first line, index 0, leaves at_ at 1. A fault about a line that was only peeked
    // at should therefore take it first.
    return lines_[at_++];
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": line " + std::to_string(at_) + ": " + what);
  }
  double real(const std::string& word, const char* what) const {
    return readReal(*this, word, what);
  }
  long integer(const std::string& word, const char* what) const {
    const std::optional<long> v = integerNumber(word);
    if (!v) fail(std::string(what) + " '" + word + "' is not an integer");
    return *v;
  }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

// Which of the model's items a file lists, in the file's order: model
// indices, -1 for the column of the objective constant.
struct Items {
  // Both lists stay empty until a section fills them, and readSection uses emptiness to tell the
  // first section from later ones.
  std::vector<int> cols, rows;
  bool freeRowsLeftOut = false;
};

// The columns for a file of count columns, or a fault.
std::vector<int> fileColumns(const Cursor& c, const SolutionLayout& layout, long count) {
  const int n = layout.lp->numCols;
  std::vector<int> cols;
  // One column more than the model is accepted only if the layout names a constant column, and it
  // must then come last. With 3 model columns, a count of 4 gives {0, 1, 2, -1}, and a count of 5
  // is a fault.
  const bool extra = !layout.constantColumn.empty() && count == n + 1;
  if (count != n && !extra)
    c.fail("the file has " + std::to_string(count) + " columns, the model '" + layout.modelName +
           "' has " + std::to_string(n) +
           (layout.constantColumn.empty()
                ? ""
                : " (and " + layout.constantColumn + " for its objective constant)"));
  for (int j = 0; j < n; ++j) cols.push_back(j);
  if (extra) cols.push_back(-1);
  return cols;
}

// The rows for a file of count rows: every row, or every row but the free
// ones, which HiGHS drops from an MPS file.
std::vector<int> fileRows(const Cursor& c, const SolutionLayout& layout, long count,
                          bool& freeLeftOut) {
  const qz::LP& lp = *layout.lp;
  std::vector<int> all, bounded;
  for (int i = 0; i < lp.numRows; ++i) {
    all.push_back(i);
    if (!isFree(lp.rowLower[i], lp.rowUpper[i])) bounded.push_back(i);
  }
  // The full count is tried first, so a model without free rows never counts as having some left
  // out. With 5 rows of which one is free, 5 selects them all, 4 selects the bounded ones in model
  // order, and 3 is a fault.
  if (count == lp.numRows) return all;
  if (count == static_cast<long>(bounded.size())) {
    freeLeftOut = true;
    return bounded;
  }
  c.fail("the file has " + std::to_string(count) + " rows, the model '" + layout.modelName +
         "' has " + std::to_string(lp.numRows) +
         (bounded.size() < all.size()
              ? " (" + std::to_string(bounded.size()) + " without its free rows)"
              : std::string()));
}

std::string itemName(const SolutionLayout& layout, bool row, int index) {
  // The index -1 enters only the column list, so row is not looked at for it.
  if (index < 0) return layout.constantColumn;
  return row ? layout.rowNames[index] : layout.colNames[index];
}

// Checks that the item at position k of the file has the model's name there.
void checkName(const Cursor& c, const SolutionLayout& layout, bool row, long k, int index,
               const std::string& name) {
  // Counts alone would let through a file from another model of the same size, or one with its
  // items in another order, and values would land on the wrong items.
  const std::string want = itemName(layout, row, index);
  if (name != want)
    c.fail(std::string(row ? "row " : "column ") + std::to_string(k) + " is '" + name +
           "' in the file, '" + want + "' in the model");
}

// One "# Columns N" or "# Rows M" section: for each item the words after its
// name, handed to take(model index, words). A negative count is a sparse
// section: -count lines "NAME VALUE INDEX". items is filled from the count
// when it is empty and checked against it otherwise.
template <class Take>
void readSection(Cursor& c, const SolutionLayout& layout, bool row, std::vector<int>& items,
                 bool& freeLeftOut, std::size_t fields, const Take& take) {
  const char* header = row ? "# Rows" : "# Columns";
  const std::string line = c.take(header);
  const std::vector<std::string> w = words(line);
  if (w.size() != 3 || w[0] != "#" || w[1] != (row ? "Rows" : "Columns"))
    c.fail("expected '" + std::string(header) + " COUNT', found '" + line + "'");
  const long count = c.integer(w[2], "the count");
  // A count of -2 announces two lines of a sparse section. Items it does not list keep what the
  // caller stored beforehand, so callers must set defaults first.
  const bool sparse = count < 0;
  if (sparse) {
    if (items.empty()) {
      // The sparse section gives no size: the model's own decides.
      items = row ? fileRows(c, layout, layout.lp->numRows, freeLeftOut)
                  : fileColumns(c, layout, layout.lp->numCols);
      // The sparse header does not tell whether the file has the constant column, so its position
      // is allowed for. With 3 model columns, index 3 then stands for it.
      if (!row && !layout.constantColumn.empty()) items.push_back(-1);
    }
  } else if (items.empty()) {
    items = row ? fileRows(c, layout, count, freeLeftOut) : fileColumns(c, layout, count);
  } else if (count != static_cast<long>(items.size())) {
    c.fail(std::string("the file has ") + std::to_string(count) + (row ? " rows" : " columns") +
           " here and " + std::to_string(items.size()) + " before");
  }
  const long lines = sparse ? -count : count;
  // This matters for sparse sections only; in a full one the position is the line's own number and
  // cannot repeat.
  std::vector<char> seen(items.size(), 0);
  for (long k = 0; k < lines; ++k) {
    const std::string item = c.take(row ? "a row" : "a column");
    const std::vector<std::string> v = words(item);
    // fields counts the name too, so a name and a value make 2, and a sparse line has a third word
    // for its index.
    const std::size_t want = fields + (sparse ? 1 : 0);
    if (v.size() != want)
      c.fail(std::string("a ") + (row ? "row" : "column") + " line has " + std::to_string(want) +
             " fields (name, " + (fields == 2 ? "value" : "value, value") +
             (sparse ? ", index" : "") + "), this one " + std::to_string(v.size()));
    long position = k;
    if (sparse) {
      position = c.integer(v.back(), "the index");
      // The index comes from the file, so it must be checked before it is used on seen and items.
      if (position < 0 || position >= static_cast<long>(items.size()))
        c.fail(std::string(row ? "row" : "column") + " index " + std::to_string(position) +
               " is outside 0.." + std::to_string(items.size() - 1));
      if (seen[position])
        c.fail(std::string(row ? "row " : "column ") + std::to_string(position) +
               " appears twice");
      seen[position] = 1;
    }
    checkName(c, layout, row, position, items[position], v[0]);
    // The constant column's name is checked but its value is dropped. The callbacks index model
    // arrays directly, and -1 would fall outside them.
    if (items[position] >= 0) take(items[position], v);
  }
}

// "Feasible", "Infeasible" or "None" after a values header; true unless None.
bool valuesFollow(Cursor& c, const char* what) {
  const std::string line = c.take(what);
  const std::vector<std::string> w = words(line);
  if (w.size() == 1 && w[0] == "None") return false;
  // Infeasible describes the point, not the file: values follow it just as they follow Feasible.
  if (w.size() == 1 && (w[0] == "Feasible" || w[0] == "Infeasible")) return true;
  c.fail(std::string("expected Feasible, Infeasible or None after '") + what + "', found '" +
         line + "'");
}

qz::BasisStatus basisStatus(const Cursor& c, long code, double value, double lower,
                            double upper) {
  switch (code) {
    case 0: return qz::BasisStatus::atLower;
    case 1: return qz::BasisStatus::basic;
    case 2: return qz::BasisStatus::atUpper;
    case 3: return qz::BasisStatus::superbasic;
    // With bounds 0 and 10, a value of 7 is 7 from the lower and 3 from the upper, so it is at
    // upper; 5 is a tie and goes to lower. With one finite bound that bound is taken, and with
    // none the item is superbasic.
    case 4:
      // Nonbasic without a side: the bound the value is at, the nearer one.
      if (std::isfinite(lower) &&
          (!std::isfinite(upper) || std::fabs(value - lower) <= std::fabs(upper - value)))
        return qz::BasisStatus::atLower;
      if (std::isfinite(upper)) return qz::BasisStatus::atUpper;
      return qz::BasisStatus::superbasic;
  }
  c.fail("'" + std::to_string(code) + "' is not a basis status (0 to 4)");
}

// The body of a basis file from its magic line on, into s's statuses.
void readBasis(Cursor& c, const SolutionLayout& layout, Items& items, SolutionData& s) {
  const std::string magic = c.take(kBasisMagic);
  const std::vector<std::string> w = words(magic);
  if (w.size() != 2 || w[0] != kBasisMagic)
    c.fail("expected 'HiGHS_basis_file v2', found '" + magic + "'");
  // The version is tested apart from the magic word, so that a basis file of another version gets
  // a message of its own.
  if (w[1] != "v2") c.fail("basis file version " + w[1] + ", this build reads v2");
  const std::string validity = c.take("Valid or None");
  if (words(validity) == std::vector<std::string>{"None"}) {
    // The statuses already in s are left alone here; basisKnown is what says they are not to be
    // used.
    s.basisKnown = false;
    return;
  }
  if (words(validity) != std::vector<std::string>{"Valid"})
    c.fail("expected Valid or None, found '" + validity + "'");
  const qz::LP& lp = *layout.lp;
  // The statuses are gathered in local vectors and moved into s at the end, so a fault midway does
  // not leave it with half a basis. The defaults, columns at lower and rows basic, stand for items
  // that a sparse section or a file without free rows leaves out.
  std::vector<qz::BasisStatus> colStatus(lp.numCols, qz::BasisStatus::atLower),
      rowStatus(lp.numRows, qz::BasisStatus::basic);
  readSection(c, layout, false, items.cols, items.freeRowsLeftOut, 2,
              [&](int j, const std::vector<std::string>& v) {
                // The value is passed whatever the code is, so s.colValue, and s.rowValue below,
                // must already have the model's sizes.
                colStatus[j] = basisStatus(c, c.integer(v[1], "the status"), s.colValue[j],
                                           lp.colLower[j], lp.colUpper[j]);
              });
  readSection(c, layout, true, items.rows, items.freeRowsLeftOut, 2,
              [&](int i, const std::vector<std::string>& v) {
                rowStatus[i] = basisStatus(c, c.integer(v[1], "the status"), s.rowValue[i],
                                           lp.rowLower[i], lp.rowUpper[i]);
              });
  s.colStatus = std::move(colStatus);
  s.rowStatus = std::move(rowStatus);
  s.basisKnown = true;
}

std::string statusWord(const std::string& highs) {
  if (highs == "Optimal") return "optimal";
  if (highs == "Infeasible") return "infeasible";
  if (highs == "Unbounded") return "unbounded";
  // Any other status keeps its wording but can never equal "optimal": "Time limit reached" becomes
  // "not optimal (HiGHS: Time limit reached)".
  return "not optimal (HiGHS: " + highs + ")";
}

// These defaults are what remains for items that the file does not list, and they give the vectors
// the sizes the section callbacks rely on.
void setSizes(SolutionData& s, const qz::LP& lp) {
  s.colValue.assign(lp.numCols, 0.0);
  s.colDual.assign(lp.numCols, 0.0);
  s.colStatus.assign(lp.numCols, qz::BasisStatus::atLower);
  s.rowValue.assign(lp.numRows, 0.0);
  s.rowDual.assign(lp.numRows, 0.0);
  s.rowStatus.assign(lp.numRows, qz::BasisStatus::basic);
}

// The activities of the rows a file did not give: computed from the values.
void computeActivities(const qz::LP& lp, SolutionData& s, const std::vector<char>& given) {
  // The matrix is stored by columns, so each column adds its share to the rows it touches: entries
  // 2 and 1 in a row, with values 3 and 4, give 2*3 + 1*4 = 10. Rows the file did give keep its
  // figure, even where the sum differs slightly.
  std::vector<double> activity(lp.numRows, 0.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      activity[lp.rowIndex[p]] += lp.value[p] * s.colValue[j];
  for (int i = 0; i < lp.numRows; ++i)
    if (!given[i]) s.rowValue[i] = activity[i];
}

// HiGHS's basis code of an item: at a bound, basic, free at zero.
int basisCode(qz::BasisStatus st, double value, double lower, double upper) {
  switch (st) {
    case qz::BasisStatus::basic: return 1;
    // A side without a finite bound cannot be written as such, so the code switches to the other:
    // at lower with bounds -inf and 8 gives 2.
    case qz::BasisStatus::atLower: return std::isfinite(lower) ? 0 : 2;
    case qz::BasisStatus::atUpper: return std::isfinite(upper) ? 2 : 0;
    // A superbasic item has no code of its own unless it is free, so it leaves the switch and is
    // placed by its bounds below. Reading the file back then yields a bound status.
    case qz::BasisStatus::superbasic: break;
  }
  if (isFree(lower, upper)) return 3;
  // Free items are gone by now, so an infinite upper bound implies a finite lower one, and the
  // last line has two finite bounds to compare: 7 within 0 to 10 gives 2, and a tie gives 0.
  if (!std::isfinite(upper)) return 0;
  if (!std::isfinite(lower)) return 2;
  return value - lower <= upper - value ? 0 : 2;
}

}  // namespace

bool isHighsSolutionStart(const std::string& firstLine) {
  // Comparing words ignores extra blanks around and between the two.
  return words(firstLine) == std::vector<std::string>{"Model", "status"};
}

bool isHighsBasisStart(const std::string& firstLine) {
  // Searching backwards from position 0 can match only at the start of the line. The version is
  // not looked at, so readBasis can report a wrong one.
  return firstLine.rfind(kBasisMagic, 0) == 0;
}

// The sections must come in the order primal, dual, basis. The primal header is required, while
// the other two sections may be absent.
SolutionData readHighsSolution(const std::string& path, const SolutionLayout& layout) {
  Cursor c(path);
  const qz::LP& lp = *layout.lp;
  SolutionData s;
  s.format = SolutionFormat::highs;
  setSizes(s, lp);
  if (!isHighsSolutionStart(c.take("'Model status'")))
    c.fail("not a HiGHS solution (its first line is 'Model status')");
  // The status may be several words, so the whole line is kept and only trailing blanks are cut;
  // statusWord compares it exactly.
  std::string status = c.take("the model status");
  while (!status.empty() && (status.back() == ' ' || status.back() == '\t')) status.pop_back();
  // take skips blank lines, so a missing status would otherwise pick up the next section's header
  // as its text.
  if (status.empty() || status[0] == '#') c.fail("no model status after 'Model status'");
  s.status = statusWord(status);
  s.basisKnown = false;
  s.dualsKnown = false;
  Items items;
  bool valuesKnown = false;
  std::vector<char> rowGiven(lp.numRows, 0);

  if (c.peek() != "# Primal solution values")
    c.fail("expected '# Primal solution values', found '" + c.take("") + "'");
  // The header has been matched by peek; this take only moves past it.
  c.take("");
  if (valuesFollow(c, "# Primal solution values")) {
    valuesKnown = true;
    // The words are copied before the line is taken. The Objective line is optional, and without
    // it s.objective stays as it was.
    const std::vector<std::string> w = words(c.peek());
    if (!w.empty() && w[0] == "Objective") {
      c.take("");
      if (w.size() != 2) c.fail("'Objective' takes one number");
      s.objective = c.real(w[1], "the objective");
    }
    readSection(c, layout, false, items.cols, items.freeRowsLeftOut, 2,
                [&](int j, const std::vector<std::string>& v) {
                  s.colValue[j] = c.real(v[1], "the value");
                });
    // The primal rows may be missing altogether; rowGiven then stays 0 throughout and all the
    // activities are computed.
    if (c.peek().rfind("# Rows", 0) == 0)
      readSection(c, layout, true, items.rows, items.freeRowsLeftOut, 2,
                  [&](int i, const std::vector<std::string>& v) {
                    s.rowValue[i] = c.real(v[1], "the value");
                    rowGiven[i] = 1;
                  });
    // This needs the column values complete, and it must come before the basis, whose code 4 looks
    // at row values too.
    computeActivities(lp, s, rowGiven);
  }
  if (c.peek() == "# Dual solution values") {
    c.take("");
    if (valuesFollow(c, "# Dual solution values")) {
      readSection(c, layout, false, items.cols, items.freeRowsLeftOut, 2,
                  [&](int j, const std::vector<std::string>& v) {
                    s.colDual[j] = c.real(v[1], "the reduced cost");
                  });
      readSection(c, layout, true, items.rows, items.freeRowsLeftOut, 2,
                  [&](int i, const std::vector<std::string>& v) {
                    s.rowDual[i] = c.real(v[1], "the dual value");
                  });
      // Set only after both dual lists were read; the word None leaves it false.
      s.dualsKnown = true;
    }
  }
  if (c.peek() == "# Basis") {
    c.take("");
    readBasis(c, layout, items, s);
  }
  // Whatever follows the last known section is a fault, which also catches sections in the wrong
  // order.
  if (!c.peek().empty()) c.fail("'" + c.take("") + "' is no part of a HiGHS solution");
  // No single line is to blame here, so the message names the file without a line number.
  if (s.status == "optimal" && !valuesKnown)
    throw std::runtime_error(path + ": the model status is Optimal, but the file has no primal "
                             "values");
  return s;
}

// s must already be sized for the model, and should hold the solution's values, since code 4 is
// resolved from them. Its statuses are replaced if the file has a valid basis.
void readHighsBasis(const std::string& path, const SolutionLayout& layout, SolutionData& s) {
  Cursor c(path);
  // The line is only peeked at, because readBasis takes the magic line itself.
  if (!isHighsBasisStart(c.peek()))
    c.fail("not a HiGHS basis file (its first line is 'HiGHS_basis_file v2')");
  // The list starts empty, so this file may leave out free rows even if the solution file listed
  // them.
  Items items;
  readBasis(c, layout, items, s);
  if (!c.peek().empty()) c.fail("'" + c.take("") + "' is no part of a HiGHS basis file");
}

std::string highsSolutionText(const SolutionLayout& layout, const SolutionData& s) {
  const qz::LP& lp = *layout.lp;
  // Fields are split at blanks, so a name with one would shift the words after it and an empty
  // name would vanish. The primal section passes each written name through this check, so the
  // later sections use the names directly.
  auto name = [](const char* kind, const std::string& text) {
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
      throw std::runtime_error(std::string("the ") + kind + " name '" + text +
                               "' has blanks: a HiGHS solution file cannot hold it");
    return text;
  };
  // Free rows are left out of all three sections; on reading, fileRows recognises the smaller
  // count and computeActivities restores their values.
  std::vector<int> rows;
  for (int i = 0; i < lp.numRows; ++i)
    if (!isFree(lp.rowLower[i], lp.rowUpper[i])) rows.push_back(i);
  // The two header lines are built once and shared by the sections, so their counts agree as
  // readSection demands.
  const std::string cols = "# Columns " + std::to_string(lp.numCols) + "\n";
  const std::string rowHeader = "# Rows " + std::to_string(rows.size()) + "\n";
  const bool optimal = s.status == "optimal";
  std::string out = "Model status\n";
  // A solution marked "unverified" is written as Unknown, which statusWord reads back as not
  // optimal.
  out += optimal ? "Optimal" : s.status == "infeasible" ? "Infeasible"
                             : s.status == "unbounded"  ? "Unbounded"
                                                        : "Unknown";
  out += "\n\n# Primal solution values\nFeasible\n";
  if (s.objective) out += "Objective " + shortestNumber(*s.objective) + "\n";
  out += cols;
  for (int j = 0; j < lp.numCols; ++j)
    out += name("column", layout.colNames[j]) + " " + shortestNumber(s.colValue[j]) + "\n";
  out += rowHeader;
  for (int i : rows) out += name("row", layout.rowNames[i]) + " " + shortestNumber(s.rowValue[i]) + "\n";
  out += "\n# Dual solution values\n";
  if (s.dualsKnown) {
    out += "Feasible\n" + cols;
    for (int j = 0; j < lp.numCols; ++j)
      out += layout.colNames[j] + " " + shortestNumber(s.colDual[j]) + "\n";
    out += rowHeader;
    for (int i : rows) out += layout.rowNames[i] + " " + shortestNumber(s.rowDual[i]) + "\n";
  } else {
    // None in place of the lists makes valuesFollow return false, so on reading dualsKnown stays
    // false.
    out += "None\n";
  }
  out += "\n# Basis\nHiGHS_basis_file v2\n";
  if (s.basisKnown) {
    out += "Valid\n" + cols;
    for (int j = 0; j < lp.numCols; ++j)
      out += layout.colNames[j] + " " +
             std::to_string(basisCode(s.colStatus[j], s.colValue[j], lp.colLower[j],
                                      lp.colUpper[j])) +
             "\n";
    out += rowHeader;
    for (int i : rows)
      out += layout.rowNames[i] + " " +
             std::to_string(basisCode(s.rowStatus[i], s.rowValue[i], lp.rowLower[i],
                                      lp.rowUpper[i])) +
             "\n";
  } else {
    // readBasis takes this None as a basis that is not known and looks for no lists after it.
    out += "None\n";
  }
  return out;
}

}  // namespace qzclp
