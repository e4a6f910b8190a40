/*
 * Reads an LP solution from a GLPK, HiGHS or qzpresolve text file into one SolutionData indexed
 * like the model, and writes it back in any of the three. readSolution looks at the first line to
 * pick or confirm the format, then hands over to one reader; the HiGHS work is done by functions
 * from highs_files.hpp. The GLPK reader matches items by position and has to skip free rows, while
 * the text reader matches them by name. Both demand exactly one line for each item they expect.
 * writeSolution builds the whole text in memory before it hands it to writeFileAtomically.
 */
#include "solution_file.hpp"


#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "atomic_file.hpp"
#include "highs_files.hpp"
#include "text_lines.hpp"

namespace qzclp {
namespace {

// Serves three places: readSolution tests it as a prefix, readText compares it with the first two
// words joined by one blank, and writeSolution starts the file with it.
constexpr const char* kTextMagic = "qzpresolve solution";
// readText accepts this number only, so raising it makes files written before the change
// unreadable unless the reader learns both.
constexpr int kTextVersion = 1;

// Separate from qztool::number in report.cpp, which rounds to 10 significant digits for display;
// values written to a solution file go through shortestNumber instead.
std::string number(double v) { return shortestNumber(v); }

// One infinite side is not enough: a row with bounds 0 and infinity is not free and keeps its
// place in a GLPK file.
bool isFree(double lower, double upper) { return std::isinf(lower) && std::isinf(upper); }

// The defaults matter for rows: a free row that a GLPK file leaves out keeps the basic status and
// the zero dual set here.
void sizeFor(SolutionData& s, int m, int n) {
  s.colValue.assign(n, 0.0);
  s.colDual.assign(n, 0.0);
  s.colStatus.assign(n, qz::BasisStatus::superbasic);
  s.rowValue.assign(m, 0.0);
  s.rowDual.assign(m, 0.0);
  s.rowStatus.assign(m, qz::BasisStatus::basic);
}

// One table for the primal, dual and interior-point letters. Not every letter fits every place, so
// the callers also turn away "o" in a basic solution and "f" in an interior-point one. Null means
// an unknown letter.
const char* glpkWord(char c) {
  switch (c) {
    case 'u': return "undefined";
    case 'f': return "feasible";
    case 'i': return "infeasible";
    case 'n': return "no feasible";
    case 'o': return "optimal";
  }
  return nullptr;
}

// GLPK's solution: "c" comment lines, one "s" line, "i" lines of rows and
// "j" lines of columns, and "e o f".
SolutionData readGlpk(Lines& file, const SolutionLayout& layout) {
  const qz::LP& lp = *layout.lp;
  std::vector<int> rowOf;  // GLPK's row k+1 is the model's row rowOf[k]
  // With three rows of which the middle one is free, rowOf is {0, 2}: the file's row 2 is the
  // model's row with index 2. writeSolution filters with the same test, so both sides number the
  // rows alike.
  for (int i = 0; i < lp.numRows; ++i)
    if (!isFree(lp.rowLower[i], lp.rowUpper[i])) rowOf.push_back(i);
  const int fileRows = static_cast<int>(rowOf.size());
  const int n = lp.numCols;
  SolutionData s;
  sizeFor(s, lp.numRows, n);

  // Stays none until the "s" line, which also sizes rowSeen and colSeen; "i" and "j" lines are
  // refused before it.
  enum class Kind { none, bas, ipt };
  Kind kind = Kind::none;
  int fileCols = 0;
  std::vector<char> rowSeen, colSeen;
  bool ended = false;
  std::string line;
  while (file.next(line)) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // Blank lines may follow the end line, but anything else fails, even a comment.
    if (ended) file.fail("text after the end line 'e o f'");
    const std::string& tag = w[0];
    if (tag == "c") {
      // The comments name the problem (often the file's name: a comment
      // only) and its sense: a file of the other sense is refused.
      if (w.size() >= 3 && w[1] == "Objective:") {
        // In "c Objective:  obj = 12 (MINimum)" the last word carries the sense. A line ending in
        // neither of the two words is passed over without a check.
        const std::string& last = w.back();
        const bool max = last == "(MAXimum)", min = last == "(MINimum)";
        if ((max && lp.sense == qz::Sense::minimise) || (min && lp.sense == qz::Sense::maximise))
          file.fail(std::string("the solution ") + (max ? "maximises" : "minimises") +
                    ", the model " + (max ? "minimises" : "maximises") +
                    (max ? "" : " (glpsol needs --max for it)"));
      }
      continue;
    }
    if (tag == "s") {
      if (kind != Kind::none) file.fail("a second 's' line");
      if (w.size() < 2) file.fail("an 's' line without its kind");
      if (w[1] == "mip")
        file.fail("a MIP solution (s mip) has no duals; postsolve needs an LP solution "
                  "(a basic or interior-point one)");
      if (w[1] != "bas" && w[1] != "ipt")
        file.fail("'" + w[1] + "' is not a kind of solution (bas, ipt or mip)");
      kind = w[1] == "bas" ? Kind::bas : Kind::ipt;
      // A basic solution has two status letters, primal and dual, where an interior-point one has
      // a single letter, hence 7 fields against 6.
      const std::size_t fields = kind == Kind::bas ? 7 : 6;
      if (w.size() != fields)
        file.fail("'s " + w[1] + "' has " + std::to_string(w.size()) + " fields, expected " +
                  std::to_string(fields));
      const long rows = file.integer(w[2], "the row count");
      const long cols = file.integer(w[3], "the column count");
      // A file may carry one column more than the model, for the objective constant, but only when
      // the layout names such a column. With 3 model columns, 4 are then accepted as well as 3.
      const bool extra = !layout.constantColumn.empty() && cols == n + 1;
      if (rows != fileRows || (cols != n && !extra))
        file.fail("the solution has " + std::to_string(rows) + " rows and " +
                  std::to_string(cols) + " columns, the model '" + layout.modelName + "' " +
                  std::to_string(fileRows) + " rows (without free rows) and " +
                  std::to_string(n) + " columns" +
                  (layout.constantColumn.empty()
                       ? ""
                       : " (and " + layout.constantColumn + " for its objective constant)"));
      fileCols = static_cast<int>(cols);
      // Sized by the file's own column count, so the extra column, when announced, must have its
      // line too.
      rowSeen.assign(fileRows, 0);
      colSeen.assign(fileCols, 0);
      if (kind == Kind::bas) {
        const char* p = w[4].size() == 1 ? glpkWord(w[4][0]) : nullptr;
        const char* d = w[5].size() == 1 ? glpkWord(w[5][0]) : nullptr;
        if (p == nullptr || w[4] == "o") file.fail("'" + w[4] + "' is not a primal status");
        if (d == nullptr || w[5] == "o") file.fail("'" + w[5] + "' is not a dual status");
        // Only "f f" counts as optimal. "n" says that no feasible point exists, whereas "i" says
        // only that this point is infeasible, so they get different texts. A pair such as "f u"
        // falls through to "not optimal (primal feasible, dual undefined)".
        if (w[4] == "f" && w[5] == "f")
          s.status = "optimal";
        else if (w[4] == "n" || w[4] == "i")
          s.status = w[4] == "n" ? "infeasible" : "primal infeasible";
        else if (w[4] == "f" && w[5] == "n")
          s.status = "unbounded";
        else
          s.status = std::string("not optimal (primal ") + p + ", dual " + d + ")";
        s.objective = file.real(w[6], "the objective");
      } else {
        const char* st = w[4].size() == 1 ? glpkWord(w[4][0]) : nullptr;
        if (st == nullptr || w[4] == "f") file.fail("'" + w[4] + "' is not a solution status");
        s.status = w[4] == "o" ? "optimal" : w[4] == "n" ? "infeasible" : st;
        s.objective = file.real(w[5], "the objective");
        // Interior-point lines have no status letter, so the statuses stored below are
        // placeholders and no basis can be taken from them.
        s.basisKnown = false;
      }
      continue;
    }
    if (tag == "i" || tag == "j") {
      if (kind == Kind::none) file.fail("an '" + tag + "' line before the 's' line");
      const bool row = tag == "i";
      const std::size_t fields = kind == Kind::bas ? 5 : 4;
      if (w.size() != fields)
        file.fail("'" + tag + "' line with " + std::to_string(w.size()) + " fields, expected " +
                  std::to_string(fields));
      const long k = file.integer(w[1], row ? "the row number" : "the column number");
      const int count = row ? fileRows : fileCols;
      // Numbers in the file count from 1. The check has to come before the lookups below, which
      // index with k - 1.
      if (k < 1 || k > count)
        file.fail(std::string(row ? "row " : "column ") + std::to_string(k) + " is outside 1.." +
                  std::to_string(count));
      std::vector<char>& seen = row ? rowSeen : colSeen;
      if (seen[k - 1]) file.fail(std::string(row ? "row " : "column ") + std::to_string(k) +
                                 " appears twice");
      seen[k - 1] = 1;
      // What an interior-point item keeps, since only the basic branch below replaces it.
      qz::BasisStatus status = qz::BasisStatus::superbasic;
      // Index of the value field: 2 without a status letter, 3 after one, with the dual value
      // always right behind it.
      std::size_t at = 2;
      if (kind == Kind::bas) {
        const std::string& st = w[2];
        if (st == "b")
          status = qz::BasisStatus::basic;
        else if (st == "l" || st == "s")
          status = qz::BasisStatus::atLower;
        else if (st == "u")
          status = qz::BasisStatus::atUpper;
        else if (st == "f")
          status = qz::BasisStatus::superbasic;
        else
          file.fail("'" + st + "' is not a status (b, l, u, f or s)");
        at = 3;
      }
      const double value = file.real(w[at], "the value");
      const double dual = file.real(w[at + 1], "the dual value");
      if (row) {
        // From the file's numbering, which leaves out free rows, to the model's.
        const int i = rowOf[k - 1];
        s.rowValue[i] = value;
        s.rowDual[i] = dual;
        s.rowStatus[i] = status;
      } else if (k <= n) {
        s.colValue[k - 1] = value;
        s.colDual[k - 1] = dual;
        s.colStatus[k - 1] = status;
      }  // else the column of the objective constant
      continue;
    }
    if (tag == "e") {
      if (w.size() != 3 || w[1] != "o" || w[2] != "f") file.fail("'" + line + "' is not 'e o f'");
      ended = true;
      continue;
    }
    file.fail("'" + tag + "' starts no line of a GLPK solution (c, s, i, j or e)");
  }
  // These checks need the whole file. The missing end line is reported before missing items,
  // because a file cut short would otherwise be blamed on the first item it lost.
  if (kind == Kind::none) file.failFile("no 's' line: not a GLPK solution");
  if (!ended) file.failFile("truncated: no end line 'e o f'");
  for (int k = 0; k < fileRows; ++k)
    if (!rowSeen[k])
      file.failFile("no line for row " + std::to_string(k + 1) + " (" + layout.rowNames[rowOf[k]] +
                    ")");
  // The extra column has k equal to n and no entry in colNames, so its name is left out of the
  // message.
  for (int k = 0; k < fileCols; ++k)
    if (!colSeen[k])
      file.failFile("no line for column " + std::to_string(k + 1) +
                    (k < n ? " (" + layout.colNames[k] + ")" : ""));
  // Free rows are not in the file: basic at their activity, dual 0.
  if (fileRows < lp.numRows) {
    // Computed only after all column values are in. The matrix is stored by columns, so each
    // column adds its share to the rows it touches: a free row x + 2y with x = 3 and y = 1 gets 5.
    // Rows with a bound keep the value from the file.
    std::vector<double> activity(lp.numRows, 0.0);
    for (int j = 0; j < n; ++j)
      for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
        activity[lp.rowIndex[p]] += lp.value[p] * s.colValue[j];
    for (int i = 0; i < lp.numRows; ++i)
      if (isFree(lp.rowLower[i], lp.rowUpper[i])) s.rowValue[i] = activity[i];
  }
  return s;
}

// The inverse of textStatusWord; the two lists must stay in step for written files to be readable.
// The "-" of an unknown status is not handled here but by readText before it calls this.
std::optional<qz::BasisStatus> textStatus(const std::string& w) {
  if (w == "basic") return qz::BasisStatus::basic;
  if (w == "lower") return qz::BasisStatus::atLower;
  if (w == "upper") return qz::BasisStatus::atUpper;
  if (w == "superbasic") return qz::BasisStatus::superbasic;
  return std::nullopt;
}

const char* textStatusWord(qz::BasisStatus s) {
  switch (s) {
    case qz::BasisStatus::basic: return "basic";
    case qz::BasisStatus::atLower: return "lower";
    case qz::BasisStatus::atUpper: return "upper";
    case qz::BasisStatus::superbasic: return "superbasic";
  }
  return "-";
}

// The tool's own format: items by name.
SolutionData readText(Lines& file, const SolutionLayout& layout, const std::string& first) {
  // readSolution has already taken this line from the file, so the loop below starts at the second
  // one.
  const std::vector<std::string> head = words(first);
  if (head.size() != 3 || head[0] + " " + head[1] != kTextMagic)
    file.fail("expected 'qzpresolve solution 1'");
  // Compared as text, so "01" is refused as well.
  if (head[2] != std::to_string(kTextVersion))
    file.fail("format version " + head[2] + ", this build reads version " +
              std::to_string(kTextVersion));
  const qz::LP& lp = *layout.lp;
  const int n = lp.numCols, m = lp.numRows;
  SolutionData s;
  sizeFor(s, m, n);
  std::unordered_map<std::string, int> colIndex, rowIndex;
  // emplace keeps the first of two equal names. A model with a repeated name therefore cannot be
  // read: the second item never gets a line, and a second line for the name is refused as a
  // duplicate.
  for (int j = 0; j < n; ++j) colIndex.emplace(layout.colNames[j], j);
  for (int i = 0; i < m; ++i) rowIndex.emplace(layout.rowNames[i], i);
  std::vector<char> colSeen(n, 0), rowSeen(m, 0);
  bool constantSeen = false;
  int unknownStatuses = 0, knownStatuses = 0;
  // Empty when the file has no "basis" line, which is different from a line saying "unknown".
  std::optional<bool> basisHeader;
  std::string line;
  while (file.next(line)) {
    const std::vector<std::string> w = words(line);
    // The test for an empty list must come first, since the second one looks into the first word.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& key = w[0];
    // These lines may stand anywhere after the first one, between items too, and a repeated
    // status, objective or basis line replaces the earlier one.
    if (key == "model" || key == "status" || key == "objective" || key == "basis") {
      if (w.size() < 2) file.fail("'" + key + "' without its value");
      if (key == "model") {
        // The model's name is a comment: the items' names decide.
        if (w.size() != 2) file.fail("a model name is one word");
      } else if (key == "status") {
        // A status can be several words, such as "primal infeasible", so it is cut from the line
        // itself instead of from the split words. The key is the first word, so find hits it, and
        // the check for two words above ensures that some text is left after the blanks.
        s.status = line.substr(line.find("status") + 6);
        s.status = s.status.substr(s.status.find_first_not_of(" \t"));
        while (!s.status.empty() && (s.status.back() == ' ' || s.status.back() == '\t'))
          s.status.pop_back();
      } else if (key == "objective") {
        if (w.size() != 2) file.fail("'objective' takes one number");
        s.objective = file.real(w[1], "the objective");
      } else {
        if (w.size() != 2 || (w[1] != "known" && w[1] != "unknown"))
          file.fail("'basis' is 'known' or 'unknown'");
        basisHeader = w[1] == "known";
      }
      continue;
    }
    if (key != "column" && key != "row")
      file.fail("'" + key + "' starts no line of a qzpresolve solution");
    const bool row = key == "row";
    // Fields are split at blanks, so a name containing one would give a sixth field and be refused
    // here.
    if (w.size() != 5)
      file.fail("a " + key + " line has 5 fields (" + key + ", name, value, " +
                (row ? "dual" : "reduced cost") + ", status), this one " +
                std::to_string(w.size()));
    const std::string& name = w[1];
    int index = -1;
    // Rows and columns are looked up in separate maps, so a row and a column may share a name.
    if (row) {
      const auto it = rowIndex.find(name);
      if (it == rowIndex.end())
        file.fail("unknown row '" + name + "': the model '" + layout.modelName +
                  "' has no row of that name");
      index = it->second;
    } else {
      const auto it = colIndex.find(name);
      if (it == colIndex.end()) {
        // Reached only when the model has no column of this name, so a real column wins. The line
        // is accepted once and its numbers are not parsed; a second one is reported as an unknown
        // column.
        if (!layout.constantColumn.empty() && name == layout.constantColumn && !constantSeen) {
          constantSeen = true;  // the column of the objective constant: not the model's
          continue;
        }
        file.fail("unknown column '" + name + "': the model '" + layout.modelName +
                  "' has no column of that name");
      }
      index = it->second;
    }
    std::vector<char>& seen = row ? rowSeen : colSeen;
    if (seen[index]) file.fail(key + " '" + name + "' appears twice");
    seen[index] = 1;
    const double value = file.real(w[2], "the value");
    const double dual = file.real(w[3], row ? "the dual" : "the reduced cost");
    qz::BasisStatus status = qz::BasisStatus::superbasic;
    // Counted, not refused: whether "-" is acceptable depends on all the other items and is
    // settled after the loop.
    if (w[4] == "-") {
      ++unknownStatuses;
    } else if (const auto st = textStatus(w[4])) {
      status = *st;
      ++knownStatuses;
    } else {
      file.fail("'" + w[4] + "' is not a status (basic, lower, upper, superbasic or -)");
    }
    if (row) {
      s.rowValue[index] = value;
      s.rowDual[index] = dual;
      s.rowStatus[index] = status;
    } else {
      s.colValue[index] = value;
      s.colDual[index] = dual;
      s.colStatus[index] = status;
    }
  }
  // The increment inside the condition runs for each missing item, while the name is kept for the
  // first alone. With columns b and c and row r missing, the message names column 'b' and counts 2
  // columns and 1 rows. Moving the firstMissing test to the front would stop the count after one.
  int missingCols = 0, missingRows = 0;
  std::string firstMissing;
  for (int j = 0; j < n; ++j)
    if (!colSeen[j] && missingCols++ == 0 && firstMissing.empty())
      firstMissing = "column '" + layout.colNames[j] + "'";
  for (int i = 0; i < m; ++i)
    if (!rowSeen[i] && missingRows++ == 0 && firstMissing.empty())
      firstMissing = "row '" + layout.rowNames[i] + "'";
  if (!firstMissing.empty())
    file.failFile("no line for " + firstMissing + " (" + std::to_string(missingCols) +
                  " columns and " + std::to_string(missingRows) + " rows missing)");
  if (unknownStatuses > 0 && knownStatuses > 0)
    file.failFile("some items have a status and " + std::to_string(unknownStatuses) +
                  " have '-': the basis is either known or not");
  // A single "-" outweighs a header that says "known", and a header that says "unknown" outweighs
  // statuses that are all given. Without a header the statuses alone decide.
  s.basisKnown = unknownStatuses == 0 && basisHeader.value_or(true);
  return s;
}

}  // namespace

// Matches the exact lower-case words that toString returns; for other words the caller gets
// nullopt and must deal with it.
std::optional<SolutionFormat> parseSolutionFormat(const std::string& word) {
  if (word == "glpk") return SolutionFormat::glpk;
  if (word == "text") return SolutionFormat::text;
  if (word == "highs") return SolutionFormat::highs;
  return std::nullopt;
}

const char* toString(SolutionFormat format) {
  switch (format) {
    case SolutionFormat::glpk: return "glpk";
    case SolutionFormat::text: return "text";
    case SolutionFormat::highs: return "highs";
  }
  return "?";
}

// Without a format the first line decides. With one, the first line must still fit it, so a wrong
// choice is reported as such and not as a strange error further down.
SolutionData readSolution(const std::string& path, const SolutionLayout& layout,
                          std::optional<SolutionFormat> format) {
  Lines file(path);
  std::string first;
  if (!file.next(first)) file.failFile("the file is empty");
  const std::vector<std::string> head = words(first);
  // rfind with position 0 can match only at the start of the line, so this is a prefix test. It is
  // looser than the check in readText, which also wants the version as a third word.
  const bool text = first.rfind(kTextMagic, 0) == 0;
  const bool glpk = !head.empty() && (head[0] == "c" || head[0] == "s");
  const bool highs = isHighsSolutionStart(first);
  if (!format) {
    if (!text && !glpk && !highs)
      file.fail("neither a GLPK solution (glpsol -w), a HiGHS solution nor a qzpresolve solution");
    // The check above leaves at least one of the three true, so GLPK is the right answer once the
    // other two are ruled out.
    format = text ? SolutionFormat::text : highs ? SolutionFormat::highs : SolutionFormat::glpk;
  }
  if (*format == SolutionFormat::highs) {
    if (!highs) file.fail("not a HiGHS solution (its first line is 'Model status')");
    return readHighsSolution(path, layout);
  }
  if (*format == SolutionFormat::text) {
    if (!text) file.fail("not a qzpresolve solution (its first line is 'qzpresolve solution 1')");
    // The first line is passed along because the reader continues from where the file now stands.
    SolutionData s = readText(file, layout, first);
    s.format = SolutionFormat::text;
    return s;
  }
  if (!glpk) file.fail("not a GLPK solution (its lines start with c, s, i, j or e)");
  // The first line goes through the GLPK reader like every other: read the
  // file again from the start.
  Lines again(path);
  SolutionData s = readGlpk(again, layout);
  s.format = SolutionFormat::glpk;
  return s;
}

void writeSolution(const std::string& path, const SolutionLayout& layout,
                   const SolutionData& s, SolutionFormat format) {
  const qz::LP& lp = *layout.lp;
  const int n = lp.numCols, m = lp.numRows;
  std::string out;
  if (format == SolutionFormat::highs) {
    writeFileAtomically(path, highsSolutionText(layout, s));
    return;
  }
  if (format == SolutionFormat::text) {
    // A blank would split the name into two fields and an empty name would lose one, and readText
    // could not match the line again. The exception comes while the text is still being built,
    // before the target path is touched.
    auto name = [](const std::string& kind, const std::string& text) {
      if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
        throw std::runtime_error("the " + kind + " name '" + text +
                                 "' has blanks: the text format cannot hold it");
      return text;
    };
    out += std::string(kTextMagic) + " " + std::to_string(kTextVersion) + "\n";
    if (!layout.modelName.empty()) out += "model " + name("model", layout.modelName) + "\n";
    out += "status " + s.status + "\n";
    if (s.objective) out += "objective " + number(*s.objective) + "\n";
    out += std::string("basis ") + (s.basisKnown ? "known" : "unknown") + "\n";
    // With an unknown basis every item gets "-", never a mix, because readText refuses a file that
    // has both.
    for (int j = 0; j < n; ++j)
      out += "column " + name("column", layout.colNames[j]) + " " + number(s.colValue[j]) + " " +
             number(s.colDual[j]) + " " + (s.basisKnown ? textStatusWord(s.colStatus[j]) : "-") +
             "\n";
    for (int i = 0; i < m; ++i)
      out += "row " + name("row", layout.rowNames[i]) + " " + number(s.rowValue[i]) + " " +
             number(s.rowDual[i]) + " " + (s.basisKnown ? textStatusWord(s.rowStatus[i]) : "-") +
             "\n";
    writeFileAtomically(path, out);
    return;
  }
  // GLPK: the rows without the free ones, by position.
  std::vector<int> rows;
  for (int i = 0; i < m; ++i)
    if (!isFree(lp.rowLower[i], lp.rowUpper[i])) rows.push_back(i);
  // GLPK's status letter of a nonbasic item: s fixed, f free, else the bound
  // it sits at (for one between its bounds, the nearer one).
  auto letter = [](qz::BasisStatus st, double value, double lower, double upper) {
    if (st == qz::BasisStatus::basic) return "b";
    if (lower == upper) return "s";
    if (isFree(lower, upper)) return "f";
    if (st == qz::BasisStatus::atLower) return std::isinf(lower) ? "u" : "l";
    if (st == qz::BasisStatus::atUpper) return std::isinf(upper) ? "l" : "u";
    if (std::isinf(lower)) return "u";
    if (std::isinf(upper)) return "l";
    return value - lower <= upper - value ? "l" : "u";
  };
  const bool optimal = s.status == "optimal";
  const long nonZeros = lp.colStart.empty() ? 0 : lp.colStart.back();
  const std::string sense = lp.sense == qz::Sense::maximise ? "MAXimum" : "MINimum";
  // The "s" line has a fixed number of fields, so a missing objective is written as 0 instead of
  // being left out.
  const std::string objective = s.objective ? number(*s.objective) : "0";
  out += "c Problem:    " + layout.modelName + "\n";
  out += "c Rows:       " + std::to_string(rows.size()) + "\n";
  out += "c Columns:    " + std::to_string(n) + "\n";
  out += "c Non-zeros:  " + std::to_string(nonZeros) + "\n";
  out += std::string("c Status:     ") + (optimal ? "OPTIMAL" : "UNDEFINED") + "\n";
  // readGlpk takes the sense from the last word of this comment, so the parenthesised word has to
  // stay at the end.
  out += "c Objective:  obj = " + objective + " (" + sense + ")\n";
  out += "c\n";
  // A basic solution needs a status letter on each line; without a known basis the interior-point
  // form is used, which has none, and readGlpk then marks the basis as unknown again.
  if (s.basisKnown) {
    // Any status but "optimal" is written as "u u", so "infeasible" comes back as "not optimal
    // (primal undefined, dual undefined)".
    out += "s bas " + std::to_string(rows.size()) + " " + std::to_string(n) + " " +
           (optimal ? "f f " : "u u ") + objective + "\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int i = rows[k];
      // The number is the position among the rows that are not free, while the values and bounds
      // come from the model's row i.
      out += "i " + std::to_string(k + 1) + " " +
             letter(s.rowStatus[i], s.rowValue[i], lp.rowLower[i], lp.rowUpper[i]) + " " +
             number(s.rowValue[i]) + " " + number(s.rowDual[i]) + "\n";
    }
    for (int j = 0; j < n; ++j)
      out += "j " + std::to_string(j + 1) + " " +
             letter(s.colStatus[j], s.colValue[j], lp.colLower[j], lp.colUpper[j]) + " " +
             number(s.colValue[j]) + " " + number(s.colDual[j]) + "\n";
  } else {
    out += "s ipt " + std::to_string(rows.size()) + " " + std::to_string(n) + " " +
           (optimal ? "o " : "u ") + objective + "\n";
    for (std::size_t k = 0; k < rows.size(); ++k)
      out += "i " + std::to_string(k + 1) + " " + number(s.rowValue[rows[k]]) + " " +
             number(s.rowDual[rows[k]]) + "\n";
    for (int j = 0; j < n; ++j)
      out += "j " + std::to_string(j + 1) + " " + number(s.colValue[j]) + " " +
             number(s.colDual[j]) + "\n";
  }
  // readGlpk treats a file without this line as truncated.
  out += "e o f\n";
  writeFileAtomically(path, out);
}

}  // namespace qzclp
