#include "mps_scan.hpp"

#include <CoinFileIO.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qzclp {
namespace {

static_assert(kMaxMpsLine + 2 < MAX_CARD_LENGTH, "a line and its end fit CoinMpsIO's card");
static_assert(kMaxMpsField < COIN_MAX_FIELD_LENGTH, "a field fits CoinMpsIO's field buffers");

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && isBlank(line[p])) ++p;
    const std::size_t begin = p;
    while (p < line.size() && !isBlank(line[p])) ++p;
    if (p > begin) words.push_back(line.substr(begin, p - begin));
  }
  return words;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Whether word is a number as an MPS reader takes one (NaN is none).
bool isNumber(std::string_view word) {
  const std::string text(word);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && !std::isnan(value);
}

// Whether a number below 1e300 in magnitude is written with a decimal
// exponent of +300 or more. CoinMpsIO reads every number with such an
// exponent as the largest double, whatever its digits: "0e999" or
// "0.001e302" would become 1.8e308. A number that really is that large
// ("1e+300", "13.4e625") loses nothing by it: as a bound it is infinite
// either way, and a matrix entry or cost that large is refused later.
bool misreadHugeExponent(std::string_view word) {
  const std::size_t e = word.find_first_of("eE");
  if (e == std::string_view::npos || word.find_first_of("xX") != std::string_view::npos)
    return false;  // no exponent, or a hexadecimal number's digit
  std::size_t p = e + 1;
  if (p < word.size() && (word[p] == '+' || word[p] == '-')) {
    if (word[p] == '-') return false;
    ++p;
  }
  while (p < word.size() && word[p] == '0') ++p;
  const std::string_view digits = word.substr(p);
  if (digits.size() < 3 || (digits.size() == 3 && digits < "300")) return false;
  const std::string text(word);
  return std::fabs(std::strtod(text.c_str(), nullptr)) < 1e300;
}

// Sections of models that are more than a linear program, with what they add.
const char* refusedSection(std::string_view name) {
  if (name == "QUADOBJ" || name == "QMATRIX" || name == "QSECTION") return "a quadratic objective";
  if (name == "QCMATRIX") return "a quadratic constraint";
  if (name == "CSECTION") return "a conic constraint";
  if (name == "SOS") return "special ordered sets";
  return nullptr;
}

// The sections of a linear program in the order a file has them; NAME, ROWS,
// COLUMNS and ENDATA are required.
enum class Section { none, name, rows, columns, rhs, ranges, bounds, endata };
constexpr const char* kSectionNames[] = {"",    "NAME",   "ROWS",   "COLUMNS",
                                         "RHS", "RANGES", "BOUNDS", "ENDATA"};

std::optional<Section> sectionNamed(std::string_view name) {
  for (int s = 1; s <= static_cast<int>(Section::endata); ++s)
    if (name == kSectionNames[s]) return static_cast<Section>(s);
  return std::nullopt;
}

const char* nameOf(Section s) { return kSectionNames[static_cast<int>(s)]; }

// "ROWS section", "NAME line", "ENDATA line".
std::string labelOf(Section s) {
  const bool line = s == Section::name || s == Section::endata;
  return std::string(nameOf(s)) + (line ? " line" : " section");
}

// Whether a bound of this type needs a value.
bool isValued(std::string_view type) {
  static constexpr const char* kValued[] = {"UP", "LO", "FX", "LI", "UI"};
  return std::find(std::begin(kValued), std::end(kValued), type) != std::end(kValued);
}

// The fields of a fixed-format card (columns 2-3, 5-12, 15-22, 25-36, 40-47
// and 50-61, blank between them), trimmed, without the blank ones; none when
// the card does not keep to those columns.
std::optional<std::vector<std::string_view>> fixedWords(std::string_view line) {
  static constexpr std::size_t kFields[][2] = {{1, 3},   {4, 12},  {14, 22},
                                               {24, 36}, {39, 47}, {49, 61}};
  if (line.size() > 61) return std::nullopt;
  std::vector<std::string_view> words;
  std::size_t end = 0;
  for (const auto& field : kFields) {
    for (std::size_t k = end; k < field[0] && k < line.size(); ++k)
      if (!isBlank(line[k])) return std::nullopt;
    if (field[0] >= line.size()) break;
    std::string_view text = line.substr(field[0], field[1] - field[0]);
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty()) words.push_back(text);
    end = field[1];
  }
  return words;
}

// The file, byte by byte, checked line by line: the scan stops at the first
// fault, at a section of a model that is no LP and at ENDATA.
class Scanner {
 public:
  explicit Scanner(MpsScan& scan) : scan_(scan) {}

  // Takes the next size bytes of the file; false once the scan is over.
  bool take(const char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size && !done_; ++k) {
      const unsigned char c = static_cast<unsigned char>(bytes[k]);
      if (c == '\n') {
        endLine();
        continue;
      }
      if (pendingReturn_) {
        byteFault(lineNumber_ + 1, '\r', line_.size() + 1);
        break;
      }
      if (c == '\r') {
        pendingReturn_ = true;  // good only as part of a line end
        continue;
      }
      if ((c < 0x20 && c != '\t') || c == 0x7f) {
        byteFault(lineNumber_ + 1, c, line_.size() + 1);
        break;
      }
      if (c >= 0x80 && highByte_ == 0) highByte_ = static_cast<int>(line_.size()) + 1;
      if (line_.size() == static_cast<std::size_t>(kMaxMpsLine)) {
        fail(lineNumber_ + 1, "longer than " + std::to_string(kMaxMpsLine) + " characters");
        break;
      }
      line_.push_back(static_cast<char>(c));
    }
    return !done_;
  }

  // The end of the file.
  void finish() {
    if (done_) return;
    if (!line_.empty() || pendingReturn_) endLine();
    if (done_) return;
    fail(std::max(lineNumber_, 1), "the file ends without an ENDATA line");
  }

 private:
  void fail(int line, const std::string& what) {
    if (scan_.fault.empty()) scan_.fault = "line " + std::to_string(line) + ": " + what;
    done_ = true;
  }

  void byteFault(int line, unsigned char c, std::size_t column) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    fail(line, "byte " + std::to_string(column) + " (" + text + ") is not a text character");
  }

  void endLine() {
    ++lineNumber_;
    const std::string_view line(line_);
    const int high = highByte_;
    pendingReturn_ = false;
    highByte_ = 0;
    if (line.empty() || line[0] == '*') {
      line_.clear();
      return;  // a comment, which may be in any script
    }
    if (high > 0) return byteFault(lineNumber_, static_cast<unsigned char>(line[high - 1]), high);
    const std::vector<std::string_view> words = wordsOf(line);
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (words[k].size() > static_cast<std::size_t>(kMaxMpsField)) {
        fail(lineNumber_, "field " + std::to_string(k + 1) + " is longer than " +
                              std::to_string(kMaxMpsField) + " characters");
        return;
      }
    }
    if (!isBlank(line[0])) {
      header(words);
    } else if (!words.empty()) {
      data(line, words);
    }
    line_.clear();
  }

  void header(const std::vector<std::string_view>& words) {
    const std::string_view name = words[0];
    endObjsense();
    if (done_) return;
    if (inBounds_) scan_.boundsEnd = lineNumber_;
    inBounds_ = false;
    if (const char* what = refusedSection(name)) {
      scan_.refused = "line " + std::to_string(lineNumber_) + ": " + std::string(name) +
                      " section (" + what + "); only linear programs are read";
      done_ = true;
      return;
    }
    if (name == "OBJSENSE") {
      if (objsenseSeen_) return fail(lineNumber_, "second OBJSENSE section");
      objsenseSeen_ = inObjsense_ = true;
      scan_.objsenseBegin = lineNumber_;
      if (words.size() > 1) takeSense(words[1]);
      return;
    }
    const std::optional<Section> s = sectionNamed(name);
    if (!s)
      return fail(lineNumber_, std::string(1, '\'').append(name).append("' is not an MPS section"));
    const std::string label = labelOf(*s);
    if (*s == section_) return fail(lineNumber_, std::string("second ").append(label));
    if (*s < section_) return fail(lineNumber_, label + " after the " + labelOf(section_));
    // The sections a file cannot do without, each before the next.
    for (const Section required : {Section::name, Section::rows, Section::columns}) {
      if (*s > required && section_ < required)
        return fail(lineNumber_, label + " before the " + labelOf(required));
    }
    // A file without a RHS section (every right-hand side 0) is valid MPS;
    // CoinMpsIO needs the section header.
    if (section_ == Section::columns && *s > Section::rhs) scan_.rhsInsertedBefore = lineNumber_;
    section_ = *s;
    if (*s == Section::bounds) {
      inBounds_ = true;
      scan_.boundsBegin = lineNumber_;
    }
    if (*s == Section::endata) done_ = true;
  }

  void data(std::string_view line, const std::vector<std::string_view>& words) {
    if (inObjsense_) {
      if (!senseTaken_) takeSense(words[0]);
      return;
    }
    if (section_ == Section::none) return fail(lineNumber_, "data before the NAME line");
    if (section_ == Section::name) return fail(lineNumber_, "data before the ROWS section");
    std::string fault = dataFault(words);
    // A fixed-format card may have names with blanks in them.
    std::optional<std::vector<std::string_view>> fixed;
    if (!fault.empty()) {
      fixed = fixedWords(line);
      if (fixed && dataFault(*fixed).empty()) fault.clear();
    }
    if (!fault.empty()) return fail(lineNumber_, fault);
    const std::vector<std::string_view>& fields = fixed ? *fixed : words;
    if (section_ == Section::rows) {
      const std::string name(fields[1]);
      const auto [at, fresh] = rowLines_.emplace(name, lineNumber_);
      if (!fresh)
        return fail(lineNumber_, "row '" + name + "' is named twice (first on line " +
                                     std::to_string(at->second) + ")");
      if (fields[0] == "N") {
        if (objective_.empty()) objective_ = name;
        freeRows_.insert(name);
      }
    } else if (section_ == Section::columns && fields[1] != "'MARKER'") {
      const std::string column(fields[0]);
      if (column != lastColumn_) {
        const auto [at, fresh] = columns_.emplace(column, lineNumber_);
        if (!fresh)
          return fail(lineNumber_, "column '" + column + "' is listed again after column '" +
                                       lastColumn_ + "' (first on line " +
                                       std::to_string(at->second) +
                                       "): the entries of a column must be together");
        lastColumn_ = column;
      }
    } else if (section_ == Section::ranges) {
      rangesOnFreeRows(fields, fixed.has_value());
    } else if (section_ == Section::bounds) {
      // CoinMpsIO can crash on a bound of a column it does not have.
      std::string column = boundColumn(fields);
      if (!columns_.count(column)) {
        if (!fixed) fixed = fixedWords(line);
        const bool fixedNamesOne = fixed && fixed != words && dataFault(*fixed).empty() &&
                                   columns_.count(boundColumn(*fixed)) > 0;
        if (!fixedNamesOne)
          return fail(lineNumber_,
                      "bound on '" + column + "', which is not a column of the COLUMNS section");
        column = boundColumn(*fixed);
      }
      bound(line, fixed && columns_.count(boundColumn(words)) == 0 ? *fixed : words, column);
    }
  }

  // A RANGES card's entries on N rows (the objective, or rows CoinMpsIO
  // drops) mean nothing: they are left out, with a warning each.
  void rangesOnFreeRows(const std::vector<std::string_view>& fields, bool fixed) {
    const std::size_t first = fields.size() % 2 == 1 ? 1 : 0;  // after the set's name
    std::vector<std::string_view> kept;
    bool dropped = false;
    for (std::size_t k = first; k + 1 < fields.size(); k += 2) {
      const std::string row(fields[k]);
      if (freeRows_.count(row) == 0) {
        kept.push_back(fields[k]);
        kept.push_back(fields[k + 1]);
        continue;
      }
      dropped = true;
      scan_.warnings.push_back("line " + std::to_string(lineNumber_) + ": RANGES entry on the " +
                               (row == objective_ ? "objective row " : "free row ") + row +
                               " ignored");
    }
    if (!dropped) return;
    if (kept.empty()) {
      scan_.rewrites[lineNumber_] = "*";
      return;
    }
    const std::string_view set = first == 1 ? fields[0] : std::string_view();
    std::vector<std::string_view> card{set};
    card.insert(card.end(), kept.begin(), kept.end());
    // In the fixed columns where the fields fit them (CoinMpsIO reads a
    // fixed-format file by position), else as free format.
    bool fits = card[0].size() <= 8;
    for (std::size_t k = 1; k < card.size(); ++k) fits = fits && card[k].size() <= (k % 2 ? 8 : 12);
    scan_.rewrites[lineNumber_] = fixed || fits ? fixedCard("", card) : freeCard(card);
  }

  // A bound card: its value "inf" or "infinity" (any case, with a sign) as
  // 1e30, which CoinMpsIO takes as infinite; an UP bound below 0 on a column
  // without a lower bound so far noted.
  void bound(std::string_view line, const std::vector<std::string_view>& fields,
             const std::string& column) {
    const std::string type(fields[0]);
    if (type == "LO" || type == "MI" || type == "FX" || type == "FR" || type == "BV" ||
        type == "LI")
      lowered_.insert(column);
    if (!isValued(fields[0]) && fields.size() < 4) return;
    const std::string_view value = fields.back();
    std::string word = upperCase(value);
    const bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.erase(0, 1);
    if (word == "INF" || word == "INFINITY") {
      const std::size_t at = static_cast<std::size_t>(value.data() - line.data());
      std::string text(line);
      std::string with = negative ? "-1e30" : "1e30";
      // Blanks behind the word make room, so that later columns stay put.
      std::size_t end = at + value.size();
      while (end < text.size() && isBlank(text[end]) && end - at < with.size()) ++end;
      text.replace(at, end - at, with);
      scan_.rewrites[lineNumber_] = text;
    }
    if (type == "UP" && lowered_.count(column) == 0 &&
        (negative || std::strtod(std::string(value).c_str(), nullptr) < 0))
      scan_.negativeUppers.push_back({lineNumber_, column, std::string(value)});
  }

  static std::string freeCard(const std::vector<std::string_view>& fields) {
    std::string out = " ";
    for (std::string_view f : fields) {
      if (f.empty()) continue;
      out += "   ";
      out += f;
    }
    return out;
  }

  // A card in the fixed columns (2-3, 5-12, 15-22, 25-36, 40-47, 50-61).
  static std::string fixedCard(std::string_view type, const std::vector<std::string_view>& fields) {
    static constexpr std::size_t kStart[] = {4, 14, 24, 39, 49};
    std::string out = " " + std::string(type);
    for (std::size_t k = 0; k < fields.size() && k < std::size(kStart); ++k) {
      out.resize(kStart[k], ' ');
      out += fields[k];
    }
    return out;
  }

  // The column of a well-formed bound card: type, set (may be blank),
  // column, value (where the type takes one).
  std::string boundColumn(const std::vector<std::string_view>& fields) const {
    const std::size_t n = fields.size();
    if (n == 2) return std::string(fields[1]);
    if (n == 4 || isValued(fields[0])) return std::string(fields[n - 2]);
    // Type, set and column, or type and column with a value.
    const std::string last(fields[2]);
    return columns_.count(last) || !columns_.count(std::string(fields[1])) ? last
                                                                          : std::string(fields[1]);
  }

  // What is wrong with the words of a data line; empty when nothing is.
  std::string dataFault(const std::vector<std::string_view>& words) const {
    const std::size_t n = words.size();
    switch (section_) {
      case Section::rows:
        if (n != 2) return fieldCount(n, "2 (type name)");
        if (words[0] != "N" && words[0] != "E" && words[0] != "L" && words[0] != "G")
          return "row type '" + std::string(words[0]) + "' is not N, E, L or G";
        return {};
      case Section::columns:
        if (n == 3 && words[1] == "'MARKER'") {
          if (words[2] != "'INTORG'" && words[2] != "'INTEND'")
            return "marker " + std::string(words[2]) + " is neither 'INTORG' nor 'INTEND'";
          return {};
        }
        if (n != 3 && n != 5) return fieldCount(n, "3 or 5 (column row value [row value])");
        return numbers(words, 2);
      case Section::rhs:
      case Section::ranges:
        // The set's name may be left blank in fixed columns.
        if (n < 2 || n > 5) return fieldCount(n, "2 to 5 ([set] row value [row value])");
        return numbers(words, n % 2 == 1 ? 2 : 1);
      case Section::bounds:
        return boundFault(words);
      default:
        return {};
    }
  }

  // A bound: type, set (may be left blank in fixed columns), column and a
  // value where the type takes one.
  std::string boundFault(const std::vector<std::string_view>& words) const {
    static constexpr const char* kOptional[] = {"MI", "PL", "BV", "FR", "SC"};
    const std::size_t n = words.size();
    const std::string_view type = words[0];
    const bool valued = isValued(type);
    if (!valued &&
        std::find(std::begin(kOptional), std::end(kOptional), type) == std::end(kOptional))
      return "bound type '" + std::string(type) +
             "' is not UP, LO, FX, MI, PL, BV, LI, UI, FR or SC";
    if (valued ? n != 3 && n != 4 : n < 2 || n > 4)
      return fieldCount(
          n, valued ? "3 or 4 (type [set] column value)" : "2 to 4 (type [set] column [value])");
    return valued || n == 4 ? numbers(words, n - 1) : std::string();
  }

  // Words first, first + 2, ... must be numbers.
  static std::string numbers(const std::vector<std::string_view>& words, std::size_t first) {
    for (std::size_t k = first; k < words.size(); k += 2) {
      const std::string field =
          "field " + std::to_string(k + 1) + " '" + std::string(words[k]) + "'";
      if (!isNumber(words[k])) return field + " is not a number";
      if (misreadHugeExponent(words[k]))
        return field + " is below 1e300 but has an exponent of 300 or more, which the MPS reader "
                       "takes for 1.8e308";
    }
    return {};
  }

  std::string fieldCount(std::size_t n, const char* expected) const {
    return std::string(nameOf(section_)) + " line has " + std::to_string(n) +
           (n == 1 ? " field" : " fields") + ", not " + expected;
  }

  void takeSense(std::string_view word) {
    senseTaken_ = true;
    const std::string value = upperCase(word);
    if (value == "MAX" || value == "MAXIMIZE" || value == "MAXIMISE") {
      scan_.sense = qz::Sense::maximise;
    } else if (value == "MIN" || value == "MINIMIZE" || value == "MINIMISE") {
      scan_.sense = qz::Sense::minimise;
    } else {
      fail(lineNumber_, "OBJSENSE '" + std::string(word) + "' is neither MAX nor MIN");
    }
  }

  // Closes the OBJSENSE section at the next header.
  void endObjsense() {
    if (!inObjsense_) return;
    inObjsense_ = false;
    scan_.objsenseEnd = lineNumber_;
    if (!senseTaken_) fail(scan_.objsenseBegin, "OBJSENSE without MAX or MIN");
  }

  MpsScan& scan_;
  std::string line_;    // the line being read, without its end
  int lineNumber_ = 0;  // of the last line read whole
  bool pendingReturn_ = false;
  int highByte_ = 0;  // where the line has its first byte above 0x7F (from 1), or 0
  bool done_ = false;
  Section section_ = Section::none;
  bool inObjsense_ = false, objsenseSeen_ = false, senseTaken_ = false, inBounds_ = false;
  // The names the ROWS and COLUMNS sections have given, with their first line.
  std::unordered_map<std::string, int> rowLines_, columns_;
  std::string objective_;                     // the first N row
  std::unordered_set<std::string> freeRows_;  // every N row
  std::string lastColumn_;                    // of the last COLUMNS card
  std::unordered_set<std::string> lowered_;   // columns with a lower bound card so far
};

// The file as CoinMpsIO's card reader gets it, once the scan has passed it:
// line by line from the real input, with the OBJSENSE section's lines turned
// into comment lines.
class ScanningInput : public CoinFileInput {
 public:
  ScanningInput(const std::string& path, const MpsScan& scan)
      : CoinFileInput(path), file_(CoinFileInput::create(path)), scan_(scan) {
    readType_ = file_->getReadType();
  }

  int read(void* buffer, int size) override { return file_->read(buffer, size); }

  char* gets(char* buffer, int size) override {
    if (atLineStart_ && !rhsPut_ && line_ + 1 == scan_.rhsInsertedBefore && size >= 5) {
      rhsPut_ = true;
      std::strcpy(buffer, "RHS\n");
      return buffer;
    }
    if (file_->gets(buffer, size) == nullptr) return nullptr;
    const std::size_t length = std::strlen(buffer);
    // A tab separates fields as a blank does (the scan splits words so).
    // CoinMpsIO's card reader expands tabs to fixed columns and runs past
    // its card on a few of them, so it sees blanks only.
    std::replace(buffer, buffer + length, '\t', ' ');
    const bool endsLine = length > 0 && buffer[length - 1] == '\n';
    if (atLineStart_) ++line_;
    atLineStart_ = endsLine;
    // A hidden line goes on as "*" (each piece of an overlong one as its
    // own comment).
    const bool hidden = line_ >= scan_.objsenseBegin && line_ < scan_.objsenseEnd;
    if (hidden && size >= 3) std::strcpy(buffer, endsLine ? "*\n" : "*");
    const auto rewrite = scan_.rewrites.find(line_);
    if (rewrite != scan_.rewrites.end() && endsLine &&
        rewrite->second.size() + 2 <= static_cast<std::size_t>(size))
      std::strcpy(buffer, (rewrite->second + "\n").c_str());
    return buffer;
  }

 private:
  std::unique_ptr<CoinFileInput> file_;
  const MpsScan& scan_;
  int line_ = 0;
  bool atLineStart_ = true;
  bool rhsPut_ = false;
};

}  // namespace

MpsScan scanMpsText(std::string_view text) {
  MpsScan scan;
  Scanner scanner(scan);
  scanner.take(text.data(), text.size());
  scanner.finish();
  return scan;
}

int ScanningMpsIO::readScanned(const std::string& path, MpsScan& scan) {
  {
    const std::unique_ptr<CoinFileInput> file(CoinFileInput::create(path));
    Scanner scanner(scan);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const int got = file->read(buffer.data(), static_cast<int>(buffer.size()));
      if (got <= 0 || !scanner.take(buffer.data(), static_cast<std::size_t>(got))) break;
    }
    scanner.finish();
  }
  if (!scan.fault.empty() || !scan.refused.empty()) return -1;
  CoinFileInput* input = new ScanningInput(path, scan);
  setFileName(path.c_str());
  delete cardReader_;
  cardReader_ = new CoinMpsCardReader(input, this);  // owns input from here on
  return readMps();
}

}  // namespace qzclp
