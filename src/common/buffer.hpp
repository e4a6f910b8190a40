// A caller's array together with its capacity, for the routines that write
// more than the stored matrix (the aggregator's factor area, copies and row
// files): every write that could grow is tested against the capacity first.
#pragma once

#include "common/vec1.hpp"

namespace qz::detail {

template <class T>
struct Buffer {
  Vec1<T> data;      // entry 1 of the array
  int capacity = 0;  // entries 1..capacity belong to the array

  T& operator[](int i) const { return data[i]; }
  // Whether positions first..last (inclusive, 1-based) all lie in the array;
  // an empty range (last < first) always does.
  bool holds(long first, long last) const {
    return last < first || (first >= 1 && last <= capacity);
  }
};

}  // namespace qz::detail
