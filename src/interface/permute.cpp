// permuteInactiveRows: the reduced problem made ready for a solver. Entries of
// negligible magnitude leave the column file (the gaps close up, each column's
// active entries stay in front), active columns get a last bound check, an
// active column with no active entry left is taken out, and the rows are
// numbered with the active ones first.
#include <algorithm>
#include <cmath>

#include "common/arguments.hpp"
#include "common/message.hpp"
#include "common/vec1.hpp"

using namespace qz::detail;

namespace {

// The row numbering: active rows get 1, 2, ... in order, removed rows fill the
// tail from the back (m, m-1, ... in order). Returns the number of active rows.
int numberRows(int m, Vec1<const int> rowStatus, Vec1<int> rowPerm) {
  int active = 0;
  int back = m + 1;
  for (int i = 1; i <= m; ++i) rowPerm[i] = rowStatus[i] >= -1 ? ++active : --back;
  return active;
}

}  // namespace

extern "C" void permuteInactiveRows(int m, int n, int* nnzEnd, const double* obj,
                                    const double* lo, const double* up, double* value,
                                    int* colStart, int* rowIdx, int* colCount, int* status,
                                    int* resultCode, int* activeRows, int* activeCols,
                                    int* rowPerm, PresolveParams* params, double tolerance,
                                    double infBound) {
  if (resultCode != nullptr) *resultCode = 0;
  if (activeRows != nullptr) *activeRows = m;
  if (activeCols != nullptr) *activeCols = 0;
  if (params == nullptr) {
    if (resultCode != nullptr) *resultCode = -2;
    return;
  }
  PresolveParams& p = *params;
  // Arguments no valid call has: one message, result code -2, nothing else
  // read or written.
  bool valid = sizesValid(p, m, n);
  if (valid)
    valid = arraysPresent(p, {{"nnzEnd", nnzEnd, 1},
                              {"obj", obj, n},
                              {"lo", lo, n},
                              {"up", up, n},
                              {"colStart", colStart, n + 1L},
                              {"colCount", colCount, n},
                              {"status", status, static_cast<long>(n) + m},
                              {"resultCode", resultCode, 1},
                              {"activeRows", activeRows, 1},
                              {"activeCols", activeCols, 1},
                              {"rowPerm", rowPerm, m}});
  // The areas' entries: value and rowIdx are needed when there are any.
  if (valid && colStart[n] > colStart[0])
    valid = arraysPresent(p, {{"value", value, 1}, {"rowIdx", rowIdx, 1}});
  if (valid) valid = columnFileValid(p, m, n, colStart, nullptr, -1);
  if (!valid) {
    if (resultCode != nullptr) *resultCode = -2;
    return;
  }
  const Vec1<const double> c(obj);
  const Vec1<const double> colLo(lo);
  const Vec1<const double> colUp(up);
  const Vec1<double> val(value);
  const Vec1<int> start(colStart);
  const Vec1<int> row(rowIdx);
  const Vec1<int> count(colCount);
  const Vec1<int> st(status);

  const int recordsAt = start[n + 1];
  int w = start[1];
  for (int j = 1; j <= n; ++j) {
    const int b = start[j];
    const int e = start[j + 1] - 1;
    const int activeLimit = b + count[j];
    start[j] = w;
    for (int q = b; q <= e; ++q) {
      if (std::fabs(val[q]) <= tolerance) {
        if (q < activeLimit) --count[j];
        continue;
      }
      val[w] = val[q];
      row[w] = row[q];
      ++w;
    }

    if (st[j] < -1) continue;
    if (colLo[j] > colUp[j] + tolerance) {
      *resultCode = 4;
      sendMessage(p, "Inconsistent bounds on variable %ld", static_cast<long>(j));
      return;
    }
    ++*activeCols;
    if (count[j] == 0) {
      st[j] = QZ_STATUS_EMPTY_COLUMN;
      --*activeCols;
      if ((c[j] > 0 && colLo[j] <= -infBound) || (c[j] < 0 && colUp[j] >= infBound)) {
        *resultCode = -3;
        sendMessage(p, "Unbounded variable with all-zero column");
        return;
      }
    }
  }
  start[n + 1] = w;
  *nnzEnd = w;
  // The sparser's records for postsolve follow the column file, headed by
  // their number: they move down with it.
  if ((p.procMask & QZ_PROC_SPARSER) != 0 && recordsAt > w) {
    const int count = std::max(0, row[recordsAt]);
    row[w] = count;
    val[w] = 0.0;
    for (int t = 1; t <= count; ++t) {
      row[w + t] = row[recordsAt + t];
      val[w + t] = val[recordsAt + t];
    }
  }

  *activeRows = numberRows(m, Vec1<const int>(status).offset(n), Vec1<int>(rowPerm));
}
