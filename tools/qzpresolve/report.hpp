// What a command prints: lines with the tool's 12-character tag on stdout,
// or one JSON object with --json; the times of its phases, and its numbers.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace qztool {

using Json = nlohmann::ordered_json;

class Clock {
 public:
  // Seconds since the last call (or construction).
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return s;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// What a command reports: lines with a 12-character tag on stdout, or, with
// --json, one object printed at the end. The times of the phases go into both.
class Report {
 public:
  Report(const std::string& command, bool json) : json_(json) { object_["command"] = command; }
  bool json() const { return json_; }
  // A line "tag         text" (not with --json).
  void say(const char* tag, const std::string& text) const;
  Json& operator[](const char* key) { return object_[key]; }
  // The seconds a phase took ("read_state": "read state 0.42 ms" on the line).
  void time(const char* phase, double seconds);
  // The times line, and the JSON object with --json.
  void finish();

 private:
  bool json_;
  // The keys every command has come first, in this order.
  Json object_ = {{"command", nullptr}, {"status", nullptr},  {"objective", nullptr},
                  {"original", nullptr}, {"reduced", nullptr}, {"times", Json::object()},
                  {"checks", Json::object()}};
  std::string times_;
};

// A number as the tables and lines print it: 10 significant digits, no "-0".
std::string number(double v);
// A number in full: 13 significant digits, in scientific notation.
std::string scientific(double v);

}  // namespace qztool
