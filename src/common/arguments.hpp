// Checks of the caller's arguments at the three entry points: sizes, arrays
// that must be there, and a column file that lies inside its arrays. They
// accept every call that the header allows, so they change no result; a call
// they refuse gets one message line naming the first fault and nothing else
// is read or written through the arrays.
#pragma once

#include <initializer_list>

#include "qzpresolve.h"

namespace qz::detail {

// An array argument and the number of entries the call reads or writes in it;
// an array of no entries may be null.
struct ArrayArgument {
  const char* name;
  const void* pointer;
  long length;
};

// m and n are not negative and n + m items can be numbered (and one more
// entry, colStart[n+1], addressed) in 32-bit ints. Sends
// "Invalid argument: m = %ld, n = %ld" otherwise.
bool sizesValid(PresolveParams& params, long m, long n);

// Every array of positive length is there. Sends
// "Invalid argument: %s is a null pointer" for the first that is not.
bool arraysPresent(PresolveParams& params, std::initializer_list<ArrayArgument> arrays);

// The column file: colStart[1] >= 1, colStart[j] <= colStart[j+1], the areas
// end within capacity entries (capacity < 0: no end is known), and, when
// rowIdx is given (the routine indexes rows by it), every stored row number
// is a row 1..m. Sends "Invalid argument: colStart[%ld] =
// %ld is not in %ld..%ld" or "Invalid argument: rowIdx[%ld] = %ld is not a
// row 1..%ld" for the first fault.
bool columnFileValid(PresolveParams& params, int m, int n, const int* colStart,
                     const int* rowIdx, long capacity);

}  // namespace qz::detail
