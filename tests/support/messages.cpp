#include "messages.hpp"

#include <algorithm>

namespace qztest {

namespace {
thread_local MessageCapture* activeCapture = nullptr;
}

MessageCapture::MessageCapture() : previous_(activeCapture) { activeCapture = this; }
MessageCapture::~MessageCapture() { activeCapture = previous_; }

void MessageCapture::attach(PresolveParams& params) const { params.msgCallback = &callback; }

bool MessageCapture::has(const std::string& text) const {
  return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

int MessageCapture::callback(const char* text) {
  if (activeCapture != nullptr) activeCapture->lines_.emplace_back(text);
  return 0;
}

}  // namespace qztest
