// CoinUtils' messages kept instead of printed, for the readers of model files.
#pragma once

#include <CoinMessageHandler.hpp>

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
  // The first warning or error, empty when there was none.
  std::string first() const { return faults_.empty() ? std::string() : faults_.front().text; }
  int count() const { return count_; }
  const std::vector<Fault>& faults() const { return faults_; }

 private:
  int count_ = 0;
  std::vector<Fault> faults_;
};

}  // namespace qzclp
