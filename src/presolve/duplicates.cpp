#include "presolve/duplicates.hpp"

#include <utility>

namespace qz::detail {

void squeezeRemovedEntries(const FileView& own, const FileView& other, Vec1<const int> ownStatus,
                           Vec1<const int> removed, int count, Vec1<int> visited, int stamp) {
  for (int t = 1; t <= count; ++t) {
    const int k = removed[t];
    for (int p = own.beg[k]; p <= own.end[k]; ++p) {
      const int o = own.idx[p];
      if (visited[o] == stamp) continue;
      visited[o] = stamp;
      int q = other.beg[o];
      while (q <= other.end[o]) {
        if (ownStatus[other.idx[q]] >= -1) {
          ++q;
          continue;
        }
        const int last = other.end[o];
        std::swap(other.idx[q], other.idx[last]);
        std::swap(other.val[q], other.val[last]);
        --other.end[o];
      }
    }
  }
}

}  // namespace qz::detail
