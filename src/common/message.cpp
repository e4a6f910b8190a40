/*
 * Formats each line into the single msgBuffer of params, overwriting the previous message, and
 * then hands it to the callback.
 */
#include "common/message.hpp"

#include <cstdarg>
#include <cstdio>

namespace qz::detail {

int printMessage(PresolveParams& params) {
  // Without a callback the text stays in msgBuffer and the result is 0.
  return params.msgCallback != nullptr ? params.msgCallback(params.msgBuffer) : 0;
}

void sendMessage(PresolveParams& params, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(params.msgBuffer, sizeof params.msgBuffer, format, args);
  va_end(args);
  printMessage(params);
}

void sendRemovalLine(PresolveParams& params, const char* tag, long columns, long rows) {
  sendMessage(params, "%s%5ld%s%5ld%s", tag, columns, " columns,", rows, " rows removed");
}

}  // namespace qz::detail
