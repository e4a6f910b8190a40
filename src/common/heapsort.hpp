// Heap sort of a 1-based sequence by an integer key, in place and without
// storage of its own. The bound check orders its row queue and the entries of
// each row with it; the dependent-row search orders its rows the same way.
#pragma once

#include "common/vec1.hpp"

namespace qz::detail {

// Sorts positions 1..count ascending in keyOf(element) on a max-heap. get(p)
// reads the element at position p and set(p, e) writes it, so an element may
// span several arrays (a row-file entry is an index and a value). Sifting down
// moves the larger child up into the hole, the left child winning ties, and
// puts the element where the hole stops; equal keys come out in whatever order
// that yields (two equal keys end reversed).
template <class Get, class Set, class KeyOf>
void heapSortPositions(int count, Get get, Set set, KeyOf keyOf) {
  if (count < 2) return;
  auto siftDown = [&](int l, int h) {
    const auto e = get(l);
    const auto key = keyOf(e);
    int pos = l;
    for (int c = 2 * pos; c <= h; c = 2 * pos) {
      if (c < h && keyOf(get(c)) < keyOf(get(c + 1))) ++c;
      if (!(key < keyOf(get(c)))) break;
      set(pos, get(c));
      pos = c;
    }
    set(pos, e);
  };
  for (int l = count / 2; l >= 1; --l) siftDown(l, count);
  for (int h = count; h >= 2; --h) {
    const auto top = get(1);
    set(1, get(h));
    set(h, top);
    siftDown(1, h - 1);
  }
}

// Sorts list[1..count] so that key[list[1]] <= key[list[2]] <= ... ; key is
// any int array view indexed by the values in the list.
template <class Key>
void heapSortByKey(int count, Vec1<int> list, const Key& key) {
  heapSortPositions(
      count, [&](int p) { return list[p]; }, [&](int p, int v) { list[p] = v; },
      [&](int v) { return static_cast<int>(key[v]); });
}

}  // namespace qz::detail
