/*
 * Each check returns false at its first fault, after one message through sendMessage.
 * columnFileValid reads n + 1 starts without a null test, so it needs the sizes and pointers
 * checked before it.
 */
#include "common/arguments.hpp"

#include <climits>

#include "common/message.hpp"

namespace qz::detail {

bool sizesValid(PresolveParams& params, long m, long n) {
  if (m >= 0 && n >= 0 && n + m < INT_MAX) return true;
  sendMessage(params, "Invalid argument: m = %ld, n = %ld", m, n);
  return false;
}

bool arraysPresent(PresolveParams& params, std::initializer_list<ArrayArgument> arrays) {
  for (const ArrayArgument& a : arrays) {
    if (a.pointer != nullptr || a.length <= 0) continue;
    sendMessage(params, "Invalid argument: %s is a null pointer", a.name);
    return false;
  }
  return true;
}

bool columnFileValid(PresolveParams& params, int m, int n, const int* colStart,
                     const int* rowIdx, long capacity) {
  // colStart[j] must lie in low..high.
  const long high = capacity < 0 ? INT_MAX : capacity + 1;
  // Each accepted start becomes the next lower limit, so equal starts (an empty column) pass while
  // 1, 4, 3 fails at j = 3.
  long low = 1;
  for (long j = 1; j <= n + 1L; ++j) {
    const long start = colStart[j - 1];
    if (start < low || start > high) {
      sendMessage(params, "Invalid argument: colStart[%ld] = %ld is not in %ld..%ld", j, start,
                  low, high);
      return false;
    }
    low = start;
  }
  if (rowIdx == nullptr) return true;
  // The starts checked above keep p within capacity, when one is given.
  for (long p = colStart[0]; p < colStart[n]; ++p) {
    const long i = rowIdx[p - 1];
    if (i < 1 || i > m) {
      sendMessage(params, "Invalid argument: rowIdx[%ld] = %ld is not a row 1..%ld", p, i,
                  static_cast<long>(m));
      return false;
    }
  }
  return true;
}

}  // namespace qz::detail
