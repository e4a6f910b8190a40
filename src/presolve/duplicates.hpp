// What the searches for duplicate rows and duplicate columns share: items are
// grouped by a hash of the pattern and values of their active parts, and once the
// duplicates are gone their entries are squeezed out of the opposite file.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/model.hpp"

namespace qz::detail {

// Hash of item k of file: its pattern and its values up to a common factor.
// Each active entry contributes a mix of its index and of its value divided
// by the entry of the smallest index, that ratio rounded to single precision
// (24 bits, to nearest, so that 1, 0.5 and the like sit in the middle of their
// bins); the contributions are summed, so the order of the entries does not
// matter. Items proportional within the duplicate searches' relative tolerance
// (far below 2^-24) fall into one chain, and chains stay short however few
// opposite items there are. Returns 1..buckets.
inline std::uint64_t mixHash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

inline int patternHash(const FileView& file, int k, int buckets) {
  const int beg = file.beg[k];
  const int end = file.end[k];
  if (end < beg) return 1;
  int ref = beg;
  for (int p = beg + 1; p <= end; ++p)
    if (file.idx[p] < file.idx[ref]) ref = p;
  const double inverse = 1.0 / file.val[ref];
  std::uint64_t sum = static_cast<std::uint64_t>(end - beg);
  for (int p = beg; p <= end; ++p) {
    const float ratio = static_cast<float>(file.val[p] * inverse);
    std::uint32_t code = 0;
    if (ratio == ratio) std::memcpy(&code, &ratio, sizeof code);  // every NaN alike
    const auto index = static_cast<std::uint64_t>(static_cast<std::uint32_t>(file.idx[p]));
    sum += (index * 0x9e3779b97f4a7c15ULL) ^ (static_cast<std::uint64_t>(code) * 0xc2b2ae3d27d4eb4fULL);
  }
  return static_cast<int>(mixHash(sum) % static_cast<std::uint64_t>(buckets)) + 1;
}

// Chains the items 1..count of file that take part (takesPart(k)) and have at
// least one active entry: head[h] is the first item of chain h (0 for an empty
// chain), link[k] the next one, and chained(k, h) is told each item's chain.
// Items are chained from the last one down, so every chain lists its items in
// increasing order. Heads 1..buckets are reset.
template <class TakesPart, class Chained>
void buildHashChains(const FileView& file, int count, int buckets, Vec1<int> head, Vec1<int> link,
                     TakesPart takesPart, Chained chained) {
  for (int h = 1; h <= buckets; ++h) head[h] = 0;
  for (int k = count; k >= 1; --k) {
    if (!takesPart(k) || file.end[k] < file.beg[k]) continue;
    const int h = patternHash(file, k, buckets);
    link[k] = head[h];
    head[h] = k;
    chained(k, h);
  }
}

template <class TakesPart>
void buildHashChains(const FileView& file, int count, int buckets, Vec1<int> head, Vec1<int> link,
                     TakesPart takesPart) {
  buildHashChains(file, count, buckets, head, link, takesPart, [](int, int) {});
}

// Loads the image of column j for the proportionality test: value[i] = a_ij
// and mark[i] = j for its active entries above zeroTol.
inline void loadColumnImage(const FileView& cols, int j, double zeroTol, Vec1<int> mark,
                            Vec1<double> value) {
  for (int p = cols.beg[j]; p <= cols.end[j]; ++p) {
    if (std::fabs(cols.val[p]) <= zeroTol) continue;
    value[cols.idx[p]] = cols.val[p];
    mark[cols.idx[p]] = j;
  }
}

// Whether the active part of column k is that of the loaded column j up to a
// factor: the same rows, and the image's entries lambda times k's within
// (|lambda| + 1) * tinyTol. lambda is set from the first entry of k.
inline bool columnMatchesImage(const FileView& cols, int k, int j, Vec1<const int> mark,
                               Vec1<const double> value, double zeroTol, double tinyTol,
                               double& lambda) {
  if (cols.end[k] - cols.beg[k] != cols.end[j] - cols.beg[j]) return false;
  const int first = cols.beg[k];
  const int i1 = cols.idx[first];
  const double b1 = cols.val[first];
  if (mark[i1] != j || std::fabs(b1) < zeroTol) return false;
  lambda = value[i1] / b1;
  const double tol = (std::fabs(lambda) + 1) * tinyTol;
  for (int p = first + 1; p <= cols.end[k]; ++p) {
    const int i = cols.idx[p];
    if (mark[i] != j || std::fabs(value[i] / cols.val[p] - lambda) > tol) return false;
  }
  return true;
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
