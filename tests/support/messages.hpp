// Captures the library's message lines.
//
// The callback has no user pointer, so captures are found through the text
// pointer the library hands over, which is the msgBuffer of the parameter
// block that produced the line: a capture attached to a block receives
// exactly the lines of that block, so several problems can be presolved side
// by side in one test. Lines from a block that no capture was attached to go
// to the innermost live capture on this thread.
//
// Every line is checked to end within the 128 bytes of msgBuffer; a line that
// does not is a test failure (and is recorded cut at 128 bytes).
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

  // Installs the capturing callback into a parameter block and routes that
  // block's lines here. The block must outlive the capture or be detached.
  void attach(PresolveParams& params);
  // Stops routing the block's lines here (the callback stays installed).
  void detach(const PresolveParams& params);

  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Whether some captured line equals text exactly.
  bool has(const std::string& text) const;
  // How many captured lines equal text exactly.
  int count(const std::string& text) const;
  // The captured lines that start with prefix, in order.
  std::vector<std::string> startingWith(const std::string& prefix) const;

 private:
  static int callback(const char* text);
  std::vector<std::string> lines_;
  MessageCapture* previous_;
};

}  // namespace qztest
