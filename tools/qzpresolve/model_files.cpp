#include "model_files.hpp"

#include <zlib.h>

#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "solution_file.hpp"
#include "text_lines.hpp"

namespace qzclp {
namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A name that none of names is: base, else base with a number behind it.
std::string unusedName(const std::vector<std::string>& names, const std::string& base) {
  const std::unordered_set<std::string> taken(names.begin(), names.end());
  std::string name = base;
  for (int k = 1; taken.count(name) != 0; ++k) name = base + std::to_string(k);
  return name;
}

std::string gzipped(const std::string& path, const std::string& text) {
  z_stream z{};
  // 15 window bits, +16 for a gzip header.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error(path + ": cannot write the file (zlib cannot start)");
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error(path + ": cannot write the file (zlib failed)");
  return out;
}

}  // namespace

bool blankFreeNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) return false;
    for (unsigned char c : name)
      if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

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
    if (integer != inIntegers) {
      out += "    M" + std::to_string(marker++) + " 'MARKER' " +
             (integer ? "'INTORG'" : "'INTEND'") + "\n";
      inIntegers = integer;
    }
    // Two entries a line, the cost first; a column in no row and without a
    // cost still needs one.
    int onLine = 0;
    auto entry = [&](const std::string& row, double v) {
      if (onLine == 2) {
        out += "\n";
        onLine = 0;
      }
      if (onLine == 0) out += "    " + colNames[j];
      out += " " + row + " " + num(v);
      ++onLine;
    };
    if (lp.cost[j] != 0.0 || lp.colStart[j] == lp.colStart[j + 1]) entry(objective, lp.cost[j]);
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      entry(rowNames[lp.rowIndex[p]], lp.value[p]);
    out += "\n";
  }
  if (inIntegers) out += "    M" + std::to_string(marker) + " 'MARKER' 'INTEND'\n";
  out += "RHS\n";
  if (lp.objOffset != 0.0) out += "    RHS " + objective + " " + num(-lp.objOffset) + "\n";
  std::string ranges;
  for (int i = 0; i < m; ++i) {
    const double lo = lp.rowLower[i], up = lp.rowUpper[i];
    if (std::isinf(lo) && std::isinf(up)) continue;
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
  writeFileAtomically(path, endsWith(path, ".gz") ? gzipped(path, text) : text);
}

}  // namespace qzclp
