/*
 * Hands each line the library reports to at most one capture, chosen by pointer and not by
 * content. The callback first looks for the text pointer in this thread's route table; without a
 * match it falls back to the active capture. Captures form a stack through previous_, so a nested
 * one gives way to the outer one when it is destroyed.
 */
#include "messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qztest {

namespace {

thread_local MessageCapture* activeCapture = nullptr;
// Which capture receives the lines of which parameter block (by msgBuffer).
thread_local std::vector<std::pair<const char*, MessageCapture*>> routes;

constexpr std::size_t kBufferSize = sizeof(PresolveParams::msgBuffer);

}  // namespace

MessageCapture::MessageCapture() : previous_(activeCapture) { activeCapture = this; }

// Routes to this capture go too, since the callback would otherwise write through a dangling
// pointer.
MessageCapture::~MessageCapture() {
  std::erase_if(routes, [this](const auto& route) { return route.second == this; });
  if (activeCapture == this) activeCapture = previous_;
}

// The old route is dropped first: the callback takes the first match, so a second route for the
// same block would never be reached.
void MessageCapture::attach(PresolveParams& params) {
  params.msgCallback = &callback;
  detach(params);
  routes.emplace_back(params.msgBuffer, this);
}

void MessageCapture::detach(const PresolveParams& params) {
  std::erase_if(routes, [&](const auto& route) { return route.first == params.msgBuffer; });
}

bool MessageCapture::has(const std::string& text) const {
  return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

int MessageCapture::count(const std::string& text) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
}

std::vector<std::string> MessageCapture::startingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

int MessageCapture::callback(const char* text) {
  MessageCapture* target = activeCapture;
  bool isBuffer = false;
  for (const auto& route : routes) {
    if (route.first == text) {
      target = route.second;
      isBuffer = true;
      break;
    }
  }
  std::string line;
  if (isBuffer) {
    // strnlen stops at the end of msgBuffer even when the terminator is lacking.
    const std::size_t length = strnlen(text, kBufferSize);
    if (length == kBufferSize) ADD_FAILURE() << "message line not terminated within msgBuffer";
    line.assign(text, length);
  } else {
    line = text;
  }
  if (target != nullptr) target->lines_.push_back(std::move(line));
  return 0;
}

}  // namespace qztest
