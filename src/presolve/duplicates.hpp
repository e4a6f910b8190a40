// What the searches for duplicate rows and duplicate columns share: items are
// grouped by a hash of the indices in their active parts, and once the
// duplicates are gone their entries are squeezed out of the opposite file.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "common/model.hpp"

namespace qz::detail {

// Hash of the pattern of item k in file: the sum of the indices of its active
// part (wrapping like a 32-bit integer), by magnitude, modulo buckets, plus 1.
inline int patternHash(const FileView& file, int k, int buckets) {
  std::uint32_t sum = 0;
  for (int p = file.beg[k]; p <= file.end[k]; ++p) sum += static_cast<std::uint32_t>(file.idx[p]);
  const long long magnitude = std::llabs(static_cast<long long>(static_cast<std::int32_t>(sum)));
  return static_cast<int>(magnitude % buckets) + 1;
}

// Chains the items 1..count of file that take part (takesPart(k)) and have at
// least one active entry: head[h] is the first item of chain h (0 for an empty
// chain), link[k] the next one. Items are chained from the last one down, so
// every chain lists its items in increasing order. Heads 1..buckets are reset.
template <class TakesPart>
void buildHashChains(const FileView& file, int count, int buckets, Vec1<int> head, Vec1<int> link,
                     TakesPart takesPart) {
  for (int h = 1; h <= buckets; ++h) head[h] = 0;
  for (int k = count; k >= 1; --k) {
    if (!takesPart(k) || file.end[k] < file.beg[k]) continue;
    const int h = patternHash(file, k, buckets);
    link[k] = head[h];
    head[h] = k;
  }
}

// After duplicates were removed: for each removed item removed[1..count]
// (walked from the first, or from the last when backwards) and each opposite item o in its active part of own, the first
// time o is met (visited[o] != stamp; set to stamp), every entry of o's
// active part in other whose item is no longer active (ownStatus < -1) moves
// behind the active part, by a swap with the last active entry.
void squeezeRemovedEntries(const FileView& own, const FileView& other, Vec1<const int> ownStatus,
                           Vec1<const int> removed, int count, bool backwards, Vec1<int> visited,
                           int stamp);

}  // namespace qz::detail
