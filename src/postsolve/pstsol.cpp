// ts_pstsol: the solution of the reduced problem mapped back to every column
// and row. The preparation gives the driver's own fixed columns their values
// and sets up the running activities and shifts; the walk undoes the removals
// from the last one back; the final steps finish the items the driver removed
// before any pass (fixed columns and free rows).
#include <algorithm>

#include "common/arguments.hpp"
#include "postsolve/context.hpp"

using namespace qz::detail;

namespace {

bool validItem(const PostsolveContext& c, int k) { return k >= 1 && k <= c.n + c.m; }

void prepare(PostsolveContext& c) {
  const int n = c.n;
  const int m = c.m;
  for (int k = 1; k <= n + m; ++k) {
    c.basisFlag[k] = c.status(k);
    c.elimPos[k] = c.status(k) == -3 ? 0 : c.elimCount + 1;
  }
  for (int t = 1; t <= c.elimCount; ++t)
    if (validItem(c, c.elimList[t])) c.elimPos[c.elimList[t]] = t;

  for (int i = 1; i <= m; ++i) {
    c.rowAct[i] = 0.0;
    if (!c.listed(n + i) && c.rowLo[i] > -c.infBound) c.rowRhs[i] -= c.rowLo[i];
    if (c.rowScale[i] < 0) {
      // The row is held negated.
      c.rowRhs[i] = -c.rowRhs[i];
      c.yVal[i] = -c.yVal[i];
      const double lo = c.rowLo[i];
      c.rowLo[i] = -c.rowUp[i];
      c.rowUp[i] = -lo;
    }
    if (c.rowStatus[i] < -1) c.yVal[i] = 0.0;
  }

  for (int j = 1; j <= n; ++j) {
    if (c.elimPos[j] == 0) {
      // Fixed by the driver at its start: its value went into the shifts of
      // all its rows, and comes back out of them.
      if (c.boundCode[j] != 0) {
        c.xVal[j] = c.colLo[j];
        for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q)
          c.rowRhs[c.rowIdx[q]] += c.value[q] * c.xVal[j];
      }
      for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q)
        c.rowAct[c.rowIdx[q]] += c.value[q] * c.xVal[j];
    } else if (c.elimPos[j] == c.elimCount + 1) {
      for (int q = c.colStart[j]; q < c.colStart[j + 1]; ++q)
        c.rowAct[c.rowIdx[q]] += c.value[q] * c.xVal[j];
    }
  }

  for (int i = 1; i <= m; ++i)
    if (!c.listed(n + i)) c.xRow[i] = c.rowAct[i] - c.rowRhs[i];

  // Items the caller took out itself: columns get their reduced cost and are
  // nonbasic, rows are basic.
  for (int j = 1; j <= n; ++j) {
    if (c.colStatus[j] != -2) continue;
    c.computeReducedCost(j);
    c.basisFlag[j] = 0;
  }
  for (int i = 1; i <= m; ++i)
    if (c.rowStatus[i] == -2) c.basisRow[i] = 1;
}

void restoreItem(PostsolveContext& c, int t) {
  const int k = c.elimList[t];
  if (!validItem(c, k)) return;
  if (c.isRow(k))
    restoreRow(c, t, k - c.n);
  else
    restoreColumn(c, t, k);
}

// The sparser added lambda times equality row i to row r; the reduced
// problem's dual value of row r then also belongs to row i with that factor.
// Each call of the sparser is undone, newest first, once the walk has undone
// every item removed after it (left: the items not yet undone), so that the
// items removed before it see the dual values of the rows as they were.
// A row held negated (negative scale) had the sign of its factor too.
void undoCombinations(PostsolveContext& c, int left) {
  while (c.recordAt <= c.recordEnd && c.rowIdx[c.recordAt] == 0 &&
         c.value[c.recordAt] >= left) {
    ++c.recordAt;
    int i = 0;
    for (; c.recordAt <= c.recordEnd && c.rowIdx[c.recordAt] != 0; ++c.recordAt) {
      const int item = c.rowIdx[c.recordAt];
      if (item < 0) {
        i = item >= -c.m ? -item : 0;
        continue;
      }
      if (i == 0 || item > c.m) continue;
      const double sign = (c.rowScale[i] < 0) == (c.rowScale[item] < 0) ? 1.0 : -1.0;
      c.yVal[i] += sign * c.value[c.recordAt] * c.yVal[item];
    }
  }
}

bool isFixedColumn(const PostsolveContext& c, int k) {
  return validItem(c, k) && !c.isRow(k) && c.colStatus[k] == -8;
}

void walk(PostsolveContext& c) {
  int t = c.elimCount;
  // Columns fixed after every other removal (the driver's last step) come back
  // first; they change no dual value. Then the free columns of doubleton rows
  // settle the basis with their partners, before any entry that reads the
  // duals of their rows. A fixed column's reduced cost follows the new duals.
  for (; t >= 1 && isFixedColumn(c, c.elimList[t]); --t) {
    undoCombinations(c, t);
    restoreItem(c, t);
  }
  if (releaseDoubletonPartners(c, t + 1))
    for (int u = t + 1; u <= c.elimCount; ++u) c.computeReducedCost(c.elimList[u]);
  for (; t >= 1; --t) {
    undoCombinations(c, t);
    restoreItem(c, t);
  }
  undoCombinations(c, 0);
}

void finish(PostsolveContext& c) {
  for (int j = 1; j <= c.n; ++j) {
    if (c.elimPos[j] != 0) continue;
    c.computeReducedCost(j);
    c.basisFlag[j] = 0;
  }
  for (int i = 1; i <= c.m; ++i) {
    if (c.elimPos[c.n + i] != 0) continue;
    // A free row removed by the driver.
    c.xRow[i] = c.rowAct[i] - c.rowRhs[i];
    c.basisRow[i] = 1;
  }
}

}  // namespace

extern "C" void ts_pstsol(PresolveParams* params, const int* colStart, const int* rowIdx,
                          const double* value, const int* colStatus, const int* rowStatus,
                          const int* boundCode, double* colUp, double* colLo, double* rowUp,
                          double* rowLo, double* rowRhs, double* obj, double* xVal, double* yVal,
                          double* dVal, int* basisFlag, int* elimPos, double* rowAct,
                          const double* scale, int scaleOn, const int* elimList, int elimCount,
                          double* work) {
  if (params == nullptr) return;
  // Arguments no valid call has: one message, and nothing is read or written
  // through the arrays.
  {
    PresolveParams& p = *params;
    const long n = p.numCols, m = p.numRows;
    if (!sizesValid(p, m, n)) return;
    const long items = n + m;
    if (!arraysPresent(p, {{"colStart", colStart, n + 1},   {"colStatus", colStatus, n},
                           {"rowStatus", rowStatus, m},     {"boundCode", boundCode, n},
                           {"colUp", colUp, n},             {"colLo", colLo, n},
                           {"rowUp", rowUp, m},             {"rowLo", rowLo, m},
                           {"rowRhs", rowRhs, m},           {"obj", obj, n},
                           {"xVal", xVal, items},           {"yVal", yVal, m},
                           {"dVal", dVal, n},               {"basisFlag", basisFlag, items},
                           {"elimPos", elimPos, items},     {"rowAct", rowAct, m},
                           {"scale", scale, items},         {"elimList", elimList, elimCount},
                           {"work", work, items}}))
      return;
    if (colStart[n] > colStart[0] &&
        !arraysPresent(p, {{"rowIdx", rowIdx, 1}, {"value", value, 1}}))
      return;
    if (!columnFileValid(p, static_cast<int>(m), static_cast<int>(n), colStart, rowIdx, -1))
      return;
  }
  PostsolveContext c;
  c.n = params->numCols;
  c.m = params->numRows;
  c.zeroTol = params->zeroTol;
  c.feasTol = params->feasTol;
  c.fixTol = params->fixTol;
  c.infValue = params->infValue;
  c.infBound = params->infBound;
  c.scaleOn = scaleOn > 0;
  c.colStart = Vec1<const int>(colStart);
  c.rowIdx = Vec1<const int>(rowIdx);
  c.value = Vec1<const double>(value);
  c.colStatus = Vec1<const int>(colStatus);
  c.rowStatus = Vec1<const int>(rowStatus);
  c.boundCode = Vec1<const int>(boundCode);
  c.colLo = Vec1<double>(colLo);
  c.colUp = Vec1<double>(colUp);
  c.rowLo = Vec1<double>(rowLo);
  c.rowUp = Vec1<double>(rowUp);
  c.rowRhs = Vec1<double>(rowRhs);
  c.obj = Vec1<double>(obj);
  c.xVal = Vec1<double>(xVal);
  c.xRow = c.xVal.offset(c.n);
  c.yVal = Vec1<double>(yVal);
  c.dVal = Vec1<double>(dVal);
  c.basisFlag = Vec1<int>(basisFlag);
  c.basisRow = c.basisFlag.offset(c.n);
  c.elimPos = Vec1<int>(elimPos);
  c.rowAct = Vec1<double>(rowAct);
  c.colScale = Vec1<const double>(scale);
  c.rowScale = c.colScale.offset(c.n);
  c.elimList = Vec1<const int>(elimList);
  // elimList holds at most n + m items; a longer count would read past it and
  // let a group outgrow the work array.
  c.elimCount = std::clamp(elimCount, 0, c.n + c.m);
  c.work = Vec1<double>(work);
  if ((params->procMask & QZ_PROC_SPARSER) != 0) {
    const int head = c.colStart[c.n + 1];
    c.recordAt = head + 1;
    c.recordEnd = head + std::max(0, c.rowIdx[head]);
  }

  prepare(c);
  walk(c);
  finish(c);
}
