/*
 * Turns what a command reports into either tagged text lines or one JSON object; times are
 * recorded in both forms as the phases run, so finish belongs after the last of them.
 */
#include "report.hpp"

#include <algorithm>
#include <cstdio>

namespace qztool {

void Report::say(const char* tag, const std::string& text) const {
  if (json_) return;
  std::string line = tag;
  // A tag of 12 characters or more still gets one blank before the text.
  line.resize(std::max<std::size_t>(12, line.size() + 1), ' ');
  std::printf("%s%s\n", line.c_str(), text.c_str());
}

void Report::time(const char* phase, double seconds) {
  object_["times"][phase] = seconds;
  std::string name = phase;
  std::replace(name.begin(), name.end(), '_', ' ');
  char text[32];
  std::snprintf(text, sizeof text, " %.2f ms", seconds * 1e3);
  times_ += (times_.empty() ? "" : ", ") + name + text;
}

void Report::finish() {
  say("time", times_);
  if (json_) std::printf("%s\n", object_.dump().c_str());
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v == 0.0 ? 0.0 : v);  // no "-0"
  return text;
}

std::string scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12e", v);
  return text;
}

}  // namespace qztool
