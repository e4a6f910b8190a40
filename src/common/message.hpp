// Every message goes through here: bounded formatting into msgBuffer, then the callback.
#pragma once

#include "qzpresolve.h"

namespace qz::detail {

// Hands msgBuffer to the caller's callback, if any, and passes its result back.
int printMessage(PresolveParams& params);

// Formats one line into msgBuffer (never past its 128 bytes, always
// NUL-terminated) and hands it to printMessage.
void sendMessage(PresolveParams& params, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The count line that ends a procedure: "<tag><cols> columns,<rows> rows removed".
void sendRemovalLine(PresolveParams& params, const char* tag, long columns, long rows);

}  // namespace qz::detail
