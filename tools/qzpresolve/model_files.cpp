/*
 * Moves LP models between qz::LP and text files, with the file name choosing between the LP and
 * the MPS format. Reading an LP file checks the raw bytes, lets CoinLpIO parse it, and copies the
 * result into an MpsModel, with the sense and the problem name taken from a separate scan of the
 * file's head. Writing one goes through withRangeColumns, withConstantColumn and lpText in that
 * order, because lpText refuses ranged rows and a nonzero constant. Both transformations work on
 * copies, so the caller's model is unchanged. The text is complete in memory before writeTextFile
 * is called, so a refused model writes nothing.
 */
#include "model_files.hpp"

#include <CoinError.hpp>
#include <CoinLpIO.hpp>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "atomic_file.hpp"
#include "coin_messages.hpp"
#include "solution_file.hpp"
#include "text_lines.hpp"

namespace qzclp {
namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than tail.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The start of a file, gzipped or not: its first bytes as text.
std::string fileStart(const std::string& path, std::size_t bytes) {
  // gzopen and gzread also pass plain files through unchanged, so one path serves both kinds and
  // bytes counts uncompressed data.
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error(path + ": cannot open the file");
  std::string text(bytes, '\0');
  const int got = gzread(in, text.data(), static_cast<unsigned>(bytes));
  gzclose(in);
  if (got < 0) throw std::runtime_error(path + ": cannot read the file");
  // A short file fills just part of the buffer. The zero bytes left over must go, since readLp
  // would take them for control bytes and refuse the file.
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// What CoinLpIO does not read of an LP file's head: whether it maximises
// (its first word that is no comment), and the problem's name from a comment
// "\Problem name: NAME" (as CoinLpIO and the tool write it) or
// "\* Problem: NAME *\" (as glpsol does).
struct LpHead {
  bool maximise = false;
  std::string name;
};
// Scans line by line up to the first word outside a comment and stops there, so a name comment on
// a later line has no effect. At most the first 65536 uncompressed bytes are looked at.
LpHead lpHead(const std::string& path) {
  const std::string text = fileStart(path, 1 << 16);
  LpHead head;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last line may lack a newline: find then gives npos and min turns it into the text's
    // size, after which at passes the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t comment = line.find('\\');
    if (comment != std::string::npos) {
      const std::vector<std::string> w = words(line.substr(comment));
      if (head.name.empty() && w.size() >= 3 && w[0] == "\\Problem" && w[1] == "name:")
        head.name = w[2];
      if (head.name.empty() && w.size() >= 3 && w[0] == "\\*" && w[1] == "Problem:")
        head.name = w[2];
      line.erase(comment);
    }
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // The comparison ignores case, so "MAXIMIZE" matches too. Any other first word leaves the
    // default, minimise.
    std::string first = w[0];
    for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    head.maximise = first == "max" || first == "maximize" || first == "maximise" ||
                    first == "maximum";
    break;
  }
  return head;
}


// CoinLpIO's message without its "### ERROR: " decoration.
std::string plainMessage(std::string text) {
  // The longer prefix has to be tried first: "### ERROR: bad" becomes "bad", whereas removing "###
  // " first would leave "ERROR: bad".
  for (const char* prefix : {"### ERROR: ", "### "})
    if (text.rfind(prefix, 0) == 0) text.erase(0, std::string(prefix).size());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

// Maps magnitudes from 1e30 up to a true infinity, since the rest of the code tests bounds with
// std::isinf. 1e30 becomes infinity, 9e29 stays as it is.
double finiteOrInfinite(double v) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (v >= 1e30) return kInf;
  if (v <= -1e30) return -kInf;
  return v;
}

// Writes the sign apart from the magnitude, so -2.5 on X gives " - 2.5 X". The caller owns terms
// and resets it for each expression; a line break goes in before the 9th, 17th, ... term.
void appendTerm(std::string& out, int& terms, double coefficient, const std::string& name) {
  if (terms > 0 && terms % 8 == 0) out += "\n";
  out += coefficient < 0 ? " - " : " + ";
  out += shortestNumber(std::fabs(coefficient)) + " " + name;
  ++terms;
}

}  // namespace

// Tries base, base1, base2 and so on. It ends after at most names.size() + 1 candidates, since
// they all differ.
std::string unusedName(const std::vector<std::string>& names, const std::string& base) {
  const std::unordered_set<std::string> taken(names.begin(), names.end());
  std::string name = base;
  for (int k = 1; taken.count(name) != 0; ++k) name = base + std::to_string(k);
  return name;
}

// The match is case-sensitive: a name ending in ".LP" is handled as MPS.
bool isLpFile(const std::string& path) { return endsWith(path, ".lp") || endsWith(path, ".lp.gz"); }

MpsModel readModelFile(const std::string& path) { return isLpFile(path) ? readLp(path) : readMps(path); }

void writeModelFile(const std::string& path, const qz::LP& lp, const std::string& name,
                    const std::vector<std::string>& rowNames,
                    const std::vector<std::string>& colNames, const MpsWriteOptions& options) {
  if (!isLpFile(path)) {
    writeMps(path, lp, name, rowNames, colNames, options);
    return;
  }
  // Range columns are added before the constant's column, so the latter ends up last. With an
  // empty options.constantColumn a nonzero constant stays in the LP and lpText throws. The rows
  // keep their number and names, hence the original rowNames.
  const RangeColumns ranged = withRangeColumns(lp, rowNames, colNames);
  const ConstantColumn moved =
      withConstantColumn(ranged.lp, ranged.colNames, options.constantColumn);
  writeTextFile(path, lpText(moved.lp, name, rowNames, moved.colNames));
}

RangeColumns withRangeColumns(const qz::LP& lp, const std::vector<std::string>& rowNames,
                              const std::vector<std::string>& colNames) {
  RangeColumns out{lp, colNames, {}, {}};
  qz::LP& r = out.lp;
  // Holds the model's column names and each range name as it is given out, so that two generated
  // names cannot collide either.
  std::unordered_set<std::string> taken(colNames.begin(), colNames.end());
  for (int i = 0; i < lp.numRows; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    // Equalities, one-sided rows and free rows stay as they are; only two different finite bounds
    // make a row ranged.
    if (lo == up || std::isinf(lo) || std::isinf(up)) continue;
    std::string name = "QZ_RANGE_" + rowNames[i];
    for (int k = 1; taken.count(name) != 0; ++k) name = "QZ_RANGE_" + rowNames[i] + "_" + std::to_string(k);
    taken.insert(name);
    // The index is recorded before numCols grows, so it is that of the new column.
    out.columns.push_back(r.numCols);
    out.rows.push_back(i);
    r.numCols += 1;
    // The new column holds the single entry -1 in row i. Appending its entry and then the new end
    // to colStart keeps the column-wise arrays consistent, as the column is behind all others.
    r.rowIndex.push_back(i);
    r.value.push_back(-1.0);
    r.colStart.push_back(static_cast<int>(r.rowIndex.size()));
    r.cost.push_back(0.0);
    r.colLower.push_back(lo);
    r.colUpper.push_back(up);
    if (!r.integer.empty()) r.integer.push_back(0);
    // The row's limits now live on the new column: 2 <= a x <= 5 becomes a x - s = 0 with s in [2,
    // 5]. They are read from lp, not from the copy being changed here.
    r.rowLower[i] = r.rowUpper[i] = 0.0;
    out.colNames.push_back(name);
  }
  return out;
}

// The name is appended as given, so it must not be among colNames already.
ConstantColumn withConstantColumn(const qz::LP& lp, const std::vector<std::string>& colNames,
                                  const std::string& name) {
  ConstantColumn out{lp, colNames};
  if (name.empty() || lp.objOffset == 0.0) return out;
  qz::LP& c = out.lp;
  c.numCols += 1;
  // Repeating the last start gives the new column no entries. Fixed at 1, it adds exactly its cost
  // to the objective, which is why objOffset must become 0 below: otherwise the constant would
  // count twice.
  c.colStart.push_back(c.colStart.back());
  c.cost.push_back(lp.objOffset);
  c.colLower.push_back(1.0);
  c.colUpper.push_back(1.0);
  if (!c.integer.empty()) c.integer.push_back(0);
  c.objOffset = 0.0;
  out.colNames.push_back(name);
  return out;
}

MpsModel readLp(const std::string& path) {
  // With an error code these calls return false instead of throwing, so a path that cannot be
  // examined is reported here in one line as well.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": no such file");
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + ": not a file");
  // The bytes are taken as unsigned, so those from 0x80 up, as in UTF-8 text, pass the test
  // instead of looking negative.
  for (unsigned char c : fileStart(path, 1 << 16))
    if ((c < ' ' && c != '\n' && c != '\r' && c != '\t') || c == 0x7f)
      throw std::runtime_error(path + ": not a text file (a control byte near its start)");
  CoinLpIO io;
  CaptureHandler handler;
  io.passInMessageHandler(&handler);
  try {
    // CoinLpIO prints some of its errors straight to stdout; they reach the
    // user through its message handler instead.
    const StdoutRedirect quiet(false);
    io.readLp(path.c_str());
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": not a valid LP file (" + plainMessage(e.message()) + ")");
  }
  // CoinLpIO puts names of its own in place of names it does not take.
  for (const CaptureHandler::Fault& f : handler.faults())
    if (f.text.find("Invalid") != std::string::npos || f.text.find("ERROR") != std::string::npos)
      throw std::runtime_error(path + ": " + plainMessage(f.text));
  MpsModel model;
  const LpHead head = lpHead(path);
  model.name = head.name;
  if (model.name.empty()) {
    // No "\\Problem name:" line: the file's name without its extensions.
    model.name = std::filesystem::path(path).filename().string();
    // Cutting at the first ".lp" takes a following ".gz" along: "mix.lp.gz" gives "mix". The file
    // name must contain ".lp", since erase throws std::out_of_range when find returns npos.
    model.name.erase(model.name.find(".lp"));
  }
  qz::LP& lp = model.lp;
  const int n = io.getNumCols(), m = io.getNumRows();
  lp.numCols = n;
  lp.numRows = m;
  // CoinLpIO turns a maximisation into the minimisation of the negated
  // costs; the constant stays as written.
  lp.sense = head.maximise ? qz::Sense::maximise : qz::Sense::minimise;
  // Undoes that negation: for "Maximize 3 x" CoinLpIO holds -3, and the model gets 3 again.
  const double sign = lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
  const CoinPackedMatrix* a = io.getMatrixByCol();
  // colStart gets n + 1 entries: 0, then the end of each column as it is copied.
  lp.colStart.assign(1, 0);
  bool anyInteger = false;
  lp.integer.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    // Start and length are used rather than the next column's start, because a CoinPackedMatrix
    // may have gaps between its columns. The copy has none.
    const CoinBigIndex b = a->getVectorStarts()[j];
    for (int k = 0; k < a->getVectorLengths()[j]; ++k) {
      lp.rowIndex.push_back(a->getIndices()[b + k]);
      lp.value.push_back(a->getElements()[b + k]);
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
    lp.cost.push_back(sign * io.getObjCoefficients()[j]);
    lp.colLower.push_back(finiteOrInfinite(io.getColLower()[j]));
    lp.colUpper.push_back(finiteOrInfinite(io.getColUpper()[j]));
    lp.integer[j] = io.isInteger(j) ? 1 : 0;
    anyInteger = anyInteger || io.isInteger(j);
    model.colNames.emplace_back(io.columnName(j));
  }
  // An empty vector stands for a model without integer columns; the code here tests for that
  // before indexing it.
  if (!anyInteger) lp.integer.clear();
  for (int i = 0; i < m; ++i) {
    lp.rowLower.push_back(finiteOrInfinite(io.getRowLower()[i]));
    lp.rowUpper.push_back(finiteOrInfinite(io.getRowUpper()[i]));
    model.rowNames.emplace_back(io.rowName(i));
  }
  lp.objOffset = io.objectiveOffset();
  // Runs after the infinities are mapped and keeps the first crossing only, such as lower 3 above
  // upper 1.5. The model is still returned, not refused.
  for (int j = 0; j < n; ++j)
    if (lp.colLower[j] > lp.colUpper[j] && model.crossedBound.empty())
      model.crossedBound = "column " + model.colNames[j] + ": lower bound " +
                           shortestNumber(lp.colLower[j]) + " above upper bound " +
                           shortestNumber(lp.colUpper[j]);
  return model;
}

std::string lpText(const qz::LP& lp, const std::string& name,
                   const std::vector<std::string>& rowNames,
                   const std::vector<std::string>& colNames) {
  const int n = lp.numCols, m = lp.numRows;
  // This object never reads a file; it is here for its name rules alone.
  CoinLpIO names;
  // CoinLpIO's rules, and GLPK's: no name starts with a digit or a period.
  auto checkName = [&](const char* kind, const std::string& text) {
    if (names.is_invalid_name(text.c_str(), false) != 0 || text.empty() ||
        std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')
      throw std::runtime_error(std::string("the ") + kind + " name '" + text +
                               "' cannot stand in an LP file");
  };
  for (const std::string& r : rowNames) checkName("row", r);
  for (const std::string& c : colNames) checkName("column", c);
  if (lp.objOffset != 0.0)
    throw std::runtime_error("the objective constant " + shortestNumber(lp.objOffset) +
                             " cannot stand in an LP file that GLPK reads; write it as a column");
  // Turns the column-wise matrix into rows. Because j ascends, each row lists its terms in column
  // order.
  std::vector<std::vector<std::pair<int, double>>> rows(m);
  for (int j = 0; j < n; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      rows[lp.rowIndex[p]].push_back({j, lp.value[p]});
  std::string out = "\\Problem name: " + name + "\n\n";
  out += lp.sense == qz::Sense::maximise ? "Maximize\n" : "Minimize\n";
  // The objective shares its namespace with the rows: if a row is called "obj", the objective
  // becomes "obj1".
  out.append(" ").append(unusedName(rowNames, "obj")).append(":");
  int terms = 0;
  for (int j = 0; j < n; ++j) appendTerm(out, terms, lp.cost[j], colNames[j]);
  out += "\nSubject To\n";
  for (int i = 0; i < m; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    // Once ranged and free rows are refused, a row is an equality or has exactly one finite side,
    // which the choice of "=", "<=" or ">=" below relies on.
    if (lo != up && !std::isinf(lo) && !std::isinf(up))
      throw std::runtime_error("row " + rowNames[i] +
                               " is ranged: an LP file has no ranged rows (give it a column of "
                               "its own)");
    if (std::isinf(lo) && std::isinf(up))
      throw std::runtime_error("row " + rowNames[i] +
                               " is free: an LP file has no free rows; write MPS");
    out += " " + rowNames[i] + ":";
    terms = 0;
    for (const auto& [j, v] : rows[i]) appendTerm(out, terms, v, colNames[j]);
    // A row without entries still needs a term to stand in the file, and dropping it would shift
    // the numbers of later rows. There must be at least one column for this.
    if (rows[i].empty()) out += " 0 " + colNames.front();
    out += lo == up ? " = " + shortestNumber(lo)
           : std::isinf(lo) ? " <= " + shortestNumber(up)
                            : " >= " + shortestNumber(lo);
    out += "\n";
  }
  out += "Bounds\n";
  // A column with lower bound 0 and no upper bound gets no line, as that is the format's default.
  // With a finite upper bound both sides are written, so -infinity and 5 give "-inf <= X <= 5" and
  // the default lower bound of 0 cannot slip in.
  for (int j = 0; j < n; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j];
    const std::string& c = colNames[j];
    if (lo == up)
      out += " " + c + " = " + shortestNumber(lo) + "\n";
    else if (std::isinf(lo) && std::isinf(up))
      out += " " + c + " free\n";
    else if (std::isinf(up))
      out += lo == 0.0 ? "" : " " + c + " >= " + shortestNumber(lo) + "\n";
    else
      out.append(" ")
          .append(std::isinf(lo) ? std::string("-inf") : shortestNumber(lo))
          .append(" <= ")
          .append(c)
          .append(" <= ")
          .append(shortestNumber(up))
          .append("\n");
  }
  // The loop condition guards the index into an empty lp.integer. Binary columns are listed here
  // too, their 0 and 1 already written as bounds.
  std::string generals;
  for (int j = 0; j < n && !lp.integer.empty(); ++j)
    if (lp.integer[j] != 0) generals += " " + colNames[j] + "\n";
  if (!generals.empty()) out += "Generals\n" + generals;
  out += "End\n";
  return out;
}

bool blankFreeNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) return false;
    // Everything up to the space character counts as blank or control; bytes from 0x80 up are
    // accepted.
    for (unsigned char c : name)
      if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

// Unlike lpText this takes ranged and free rows and a constant directly, and it does not check the
// names itself. The RANGES and BOUNDS lines are gathered apart so that a section with no lines
// gets no header.
std::string freeMpsText(const qz::LP& lp, const std::string& name,
                        const std::vector<std::string>& rowNames,
                        const std::vector<std::string>& colNames, bool objsenseSection) {
  const int n = lp.numCols, m = lp.numRows;
  const std::string objective = unusedName(rowNames, "OBJ");
  auto num = [](double v) { return shortestNumber(v); };
  std::string out = "NAME " + (name.empty() ? std::string("UNNAMED") : name) + "\n";
  if (objsenseSection && lp.sense == qz::Sense::maximise) out += "OBJSENSE\n    MAX\n";
  out += "ROWS\n N  " + objective + "\n";
  for (int i = 0; i < m; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    // The order of the tests matters: a ranged row matches none of the first three and falls
    // through to G. Free rows are N rows like the objective, so the objective has to stand before
    // them.
    const char* type = lo == up                                ? "E"
                       : std::isinf(lo) && std::isinf(up)      ? "N"
                       : std::isinf(lo)                        ? "L"
                                                               : "G";
    out += std::string(" ") + type + "  " + rowNames[i] + "\n";
  }
  out += "COLUMNS\n";
  bool inIntegers = false;
  int marker = 0;
  for (int j = 0; j < n; ++j) {
    const bool integer = !lp.integer.empty() && lp.integer[j] != 0;
    // A marker is written only where the kind changes. For continuous, integer, integer,
    // continuous, INTORG comes before the second column and INTEND before the fourth.
    if (integer != inIntegers) {
      out += "    M" + std::to_string(marker++) + " 'MARKER' " +
             (integer ? "'INTORG'" : "'INTEND'") + "\n";
      inIntegers = integer;
    }
    // Two entries a line, the cost first; a column in no row and without a
    // cost still needs one.
    int onLine = 0;
    auto entry = [&](const std::string& row, double v) {
      // The line is broken only when a third entry arrives, so no empty line is left behind a
      // column with exactly two. The column's name is repeated on every new line.
      if (onLine == 2) {
        out += "\n";
        onLine = 0;
      }
      if (onLine == 0) out += "    " + colNames[j];
      out += " " + row + " " + num(v);
      ++onLine;
    };
    // Without this zero entry an empty column would not appear in COLUMNS at all, and the later
    // ones would be numbered differently.
    if (lp.cost[j] != 0.0 || lp.colStart[j] == lp.colStart[j + 1]) entry(objective, lp.cost[j]);
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      entry(rowNames[lp.rowIndex[p]], lp.value[p]);
    out += "\n";
  }
  // Closes the integer block when the last column is an integer one.
  if (inIntegers) out += "    M" + std::to_string(marker) + " 'MARKER' 'INTEND'\n";
  out += "RHS\n";
  if (lp.objOffset != 0.0) out += "    RHS " + objective + " " + num(-lp.objOffset) + "\n";
  std::string ranges;
  for (int i = 0; i < m; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    if (std::isinf(lo) && std::isinf(up)) continue;
    // L rows give their upper bound, the others their lower one; a right-hand side of 0 is the
    // default and is left out. A row 2 <= a x <= 5 gets RHS 2 and range 3, which a reader turns
    // back into [2, 2 + 3].
    const double rhs = std::isinf(lo) ? up : lo;
    if (rhs != 0.0) out += "    RHS " + rowNames[i] + " " + num(rhs) + "\n";
    if (lo != up && !std::isinf(lo) && !std::isinf(up))
      ranges += "    RNG " + rowNames[i] + " " + num(up - lo) + "\n";
  }
  if (!ranges.empty()) out += "RANGES\n" + ranges;
  std::string bounds;
  for (int j = 0; j < n; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j];
    const std::string& c = colNames[j];
    if (lo == up) {
      bounds += " FX BND " + c + " " + num(lo) + "\n";
      continue;
    }
    if (std::isinf(lo) && std::isinf(up)) {
      bounds += " FR BND " + c + "\n";
      continue;
    }
    // The lower bound goes before the upper one. A lower bound of 0 is normally left out, but not
    // with a negative upper bound: some readers take UP -2 alone as a lower bound of -infinity,
    // which would make the crossed bounds 0 and -2 feasible.
    if (std::isinf(lo))
      bounds += " MI BND " + c + "\n";
    else if (lo != 0.0 || (up < 0.0))
      bounds += " LO BND " + c + " " + num(lo) + "\n";
    if (!std::isinf(up))
      bounds += " UP BND " + c + " " + num(up) + "\n";
    else if (!lp.integer.empty() && lp.integer[j] != 0)
      bounds += " PL BND " + c + "\n";  // some readers give an integer column the bound 1
  }
  if (!bounds.empty()) out += "BOUNDS\n" + bounds;
  out += "ENDATA\n";
  return out;
}

void writeTextFile(const std::string& path, const std::string& text) {
  // The name alone decides on compression, for LP and MPS text alike.
  writeFileAtomically(path, endsWith(path, ".gz") ? gzipped(text, path) : text);
}

}  // namespace qzclp
