// CoinUtils' messages kept instead of printed, for the readers of model files.
#pragma once

#include <CoinMessageHandler.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

namespace qzclp {

// Keeps CoinMpsIO's (or CoinLpIO's) messages instead of printing them: its warnings and
// errors, the first few with their fields for a closer look.
class CaptureHandler : public CoinMessageHandler {
 public:
  struct Fault {
    std::string text;  // without the "Coin3002W " prefix
    int number;
    int line;          // first integer field (the line of a bad card)
    std::string card;  // first text field (the bad card itself)
  };
  static constexpr std::size_t kKept = 100;

  CaptureHandler() { setLogLevel(0); }
  int print() override {
    const CoinOneMessage& message = currentMessage();
    const char severity = message.severity();
    if (severity != 'E' && severity != 'S' && severity != 'W') return 0;
    ++count_;
    if (faults_.size() < kKept) {
      std::string text = messageBuffer();
      const std::size_t space = text.find(' ');
      if (text.rfind("Coin", 0) == 0 && space != std::string::npos) text.erase(0, space + 1);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      faults_.push_back({text, message.externalNumber(), numberIntFields() > 0 ? intValue(0) : 0,
                         numberStringFields() > 0 ? stringValue(0) : std::string()});
    }
    return 0;
  }
  // The file had a line inserted before line `from` of CoinMpsIO's count:
  // the faults from there on get the file's line numbers.
  void shiftLinesFrom(int from) {
    for (Fault& f : faults_) {
      if (f.line < from) continue;
      const std::string was = "line " + std::to_string(f.line);
      --f.line;
      if (const std::size_t at = f.text.find(was); at != std::string::npos)
        f.text.replace(at, was.size(), "line " + std::to_string(f.line));
    }
  }
  // The first warning or error, empty when there was none.
  std::string first() const { return faults_.empty() ? std::string() : faults_.front().text; }
  int count() const { return count_; }
  const std::vector<Fault>& faults() const { return faults_; }

 private:
  int count_ = 0;
  std::vector<Fault> faults_;
};

// CoinUtils prints some of its complaints with printf, past its message
// handler: while one of these lives, stdout goes to stderr (toStderr) or
// nowhere, so that stdout holds only what the tool says (one JSON object
// with --json).
class StdoutRedirect {
 public:
  explicit StdoutRedirect(bool toStderr) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0) return;
    if (toStderr) {
      ::dup2(STDERR_FILENO, STDOUT_FILENO);
    } else if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  ~StdoutRedirect() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace qzclp
