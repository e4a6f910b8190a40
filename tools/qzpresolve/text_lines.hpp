// Reading a text file line by line with every fault named by its file and
// line, shared by the readers of solution and basis files.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qzclp {

// The blank-separated words of a line.
inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The shortest text that reads back to the same double (no "-0").
inline std::string shortestNumber(double v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v == 0.0 ? 0.0 : v);
  return std::string(text, r.ptr);
}

// The whole word as a finite number; nullopt when it is none.
inline std::optional<double> finiteNumber(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The whole word as a 32-bit integer; nullopt when it is none.
inline std::optional<long> integerNumber(const std::string& word) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno == ERANGE || v < -2147483647L - 1 ||
      v > 2147483647L)
    return std::nullopt;
  return v;
}

// The word as a finite number, or the reader's fault naming what it is.
template <class Reader>
double readReal(const Reader& reader, const std::string& word, const char* what) {
  const std::optional<double> v = finiteNumber(word);
  if (!v) reader.fail(std::string(what) + " '" + word + "' is not a finite number");
  return *v;
}

// A reader of one file that says where every fault is.
class Lines {
 public:
  explicit Lines(const std::string& path) : path_(path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": no such file");
    if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + ": not a file");
    in_.open(path);
    if (!in_) throw std::runtime_error(path + ": cannot open the file (" + std::strerror(errno) + ")");
  }
  const std::string& path() const { return path_; }
  // The number of the line next() gave last (1 for the first).
  int number() const { return number_; }
  // The next line without its terminator; false at the end of the file.
  bool next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": line " + std::to_string(number_) + ": " + what);
  }
  [[noreturn]] void failFile(const std::string& what) const {
    throw std::runtime_error(path_ + ": " + what);
  }
  double real(const std::string& word, const char* what) const {
    return readReal(*this, word, what);
  }
  long integer(const std::string& word, const char* what) const {
    const std::optional<long> v = integerNumber(word);
    if (!v || *v < 0) fail(std::string(what) + " '" + word + "' is not a count");
    return *v;
  }

 private:
  std::string path_;
  std::ifstream in_;
  int number_ = 0;
};

}  // namespace qzclp
