// Captures the library's message lines. The callback has no user pointer, so
// the capture is a thread-local sink that one MessageCapture owns at a time.
#pragma once

#include <string>
#include <vector>

#include "qzpresolve.h"

namespace qztest {

class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // Installs the capturing callback into a parameter block.
  void attach(PresolveParams& params) const;
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Whether some captured line equals text exactly.
  bool has(const std::string& text) const;

 private:
  static int callback(const char* text);
  std::vector<std::string> lines_;
  MessageCapture* previous_;
};

}  // namespace qztest
