/*
 * Shortens the active ranges of opposite items once duplicates are gone, finding them through the
 * ranges the removed items still have in their own file.
 */
#include "presolve/duplicates.hpp"

#include "presolve/activity.hpp"

namespace qz::detail {

void squeezeRemovedEntries(const FileView& own, const FileView& other, Vec1<const int> ownStatus,
                           Vec1<const int> removed, int count, bool backwards, Vec1<int> visited,
                           int stamp) {
  for (int u = 1; u <= count; ++u) {
    const int k = removed[backwards ? count + 1 - u : u];
    for (int p = own.beg[k]; p <= own.end[k]; ++p) {
      const int o = own.idx[p];
      // One scan of o drops all its inactive entries, so stamp must not already be in visited.
      if (visited[o] == stamp) continue;
      visited[o] = stamp;
      int q = other.beg[o];
      while (q <= other.end[o]) {
        if (ownStatus[other.idx[q]] >= -1) {
          ++q;
          continue;
        }
        const int last = other.end[o];
        // q stays put because the entry swapped in is untested: with range 5..8 and a hit at 6,
        // entry 8 lands at 6 and the end becomes 7.
        swapEntries(other, own, q, last);
        --other.end[o];
      }
    }
  }
}

}  // namespace qz::detail
