/*
 * A small LP through the whole C interface of qzpresolve: presolve, the
 * inactive-row permutation, a solve of the reduced problem, postsolve, and a
 * check of the answer against the LP as stated.
 *
 * A workshop makes tables, chairs and shelves from wood and labour hours, may
 * buy overtime, and has a delivery of a fixed size to make. The model keeps a
 * few things presolve can take away: the delivery column is fixed, the chair
 * limit is stated both as a column bound and as a row of its own, the output
 * row is free (only for reporting), and the shelf contract is a ranged row.
 *
 *   minimise  -30 tables - 8 chairs - 12 shelves + 15 overtime + 2 delivery
 *   wood:     4 tables +   chairs + 2 shelves            + 3 delivery <= 60
 *   labour:   2 tables +   chairs +   shelves - overtime              <= 40
 *   chairmax:              chairs                                     <= 30
 *   output:     tables +   chairs +   shelves                       (free)
 *   contract:   tables             +   shelves                 in [5, 20]
 *   0 <= chairs <= 30, 0 <= overtime <= 10, delivery = 4, the rest >= 0.
 *
 * The library indexes every array from 1 and takes a pointer to entry 1, so
 * element [k] of a C array below is entry k+1. Columns are items 1..N, rows
 * items N+1..N+M. The reduced problem is solved with the dense solver of
 * tiny_lp.h, which suits the handful of rows and columns left here; a real
 * program hands it to its LP solver.
 *
 * Exit code 0 when the postsolved answer is an optimal solution of the LP.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "qzpresolve.h"
#include "tiny_lp.h"

enum {
  N = 5,    /* columns */
  M = 5,    /* rows */
  NNZ = 14, /* matrix entries */
  ITEMS = N + M,
  /* A presolve pass builds its row file behind the column values, so with the
   * areas packed from entry 1 the value array (and rowIdx, which has the same
   * capacity) needs 2*NNZ + 1 entries and colIdx NNZ entries. */
  VALUE_CAP = 2 * NNZ + 1,
  COLIDX_CAP = NNZ
};

#define INF 1e30

static const char *const colName[N] = {"tables", "chairs", "shelves", "overtime", "delivery"};
static const char *const rowName[M] = {"wood", "labour", "chairmax", "output", "contract"};

/* The LP as stated. Presolve changes its arrays in place, so it works on
 * copies and these stay for the check at the end. */
static const int kColStart[N + 1] = {1, 5, 9, 13, 14, 15};
static const int kRowIdx[NNZ] = {1, 2, 4, 5, /* tables */
                                 1, 2, 3, 4, /* chairs */
                                 1, 2, 4, 5, /* shelves */
                                 2,          /* overtime */
                                 1};         /* delivery */
static const double kValue[NNZ] = {4, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, -1, 3};
static const double kObj[N] = {-30, -8, -12, 15, 2};
/* Bounds over items: the five columns, then the five rows. */
static const double kLo[ITEMS] = {0, 0, 0, 0, 4, -INF, -INF, -INF, -INF, 5};
static const double kUp[ITEMS] = {INF, 30, INF, 10, 4, 60, 40, 30, INF, 20};

/* Prints every line the library reports. */
static int printLine(const char *text) {
  printf("  | %s\n", text);
  return 0;
}

static const char *resultText(int code) {
  switch (code) {
    case QZ_RESULT_DONE: return "done";
    case QZ_RESULT_EMPTY: return "nothing left";
    case QZ_RESULT_DUAL_INFEAS: return "dual infeasible (unbounded)";
    case QZ_RESULT_PRIMAL_INFEAS: return "primal infeasible";
    case QZ_RESULT_NO_ROOM: return "no parameter block or not enough room";
    case QZ_RESULT_UNBOUNDED_EMPTY: return "unbounded empty column";
    default: return "unexpected code";
  }
}

static void printBound(double v) {
  if (v >= 0.9 * INF)
    printf("%10s", "+inf");
  else if (v <= -0.9 * INF)
    printf("%10s", "-inf");
  else
    printf("%10.4g", v);
}

/* The value of a column permuteInactiveRows took out (no active entry left):
 * the bound its cost favours, with a zero cost the feasible value nearest 0. */
static double emptyColumnValue(double cost, double lo, double up, double infBound) {
  const int loFinite = lo > -infBound, upFinite = up < infBound;
  if (cost > 0 && loFinite) return lo;
  if (cost < 0 && upFinite) return up;
  if (loFinite && lo > 0) return lo;
  if (upFinite && up < 0) return up;
  return 0.0;
}

/* Counts a failed check of the answer. */
static int failures = 0;
static void check(int ok, const char *what, const char *name) {
  if (!ok) {
    printf("CHECK FAILED: %s (%s)\n", what, name);
    ++failures;
  }
}

int main(void) {
  /* The caller's arrays: copies of the LP, then the workspace. */
  int colStart[N + 1];
  int rowIdx[VALUE_CAP] = {0};
  double value[VALUE_CAP] = {0};
  double obj[N], lo[ITEMS], up[ITEMS];
  memcpy(colStart, kColStart, sizeof colStart);
  memcpy(rowIdx, kRowIdx, sizeof kRowIdx);
  memcpy(value, kValue, sizeof kValue);
  memcpy(obj, kObj, sizeof obj);
  memcpy(lo, kLo, sizeof lo);
  memcpy(up, kUp, sizeof up);
  double rowShift[M] = {0, 0, 0, 0, 0};
  int colType[ITEMS] = {0}; /* no integer or protected columns */

  /* Work and output arrays, each of the size qzpresolve.h gives it. */
  double work10[ITEMS], work11[ITEMS], work12[ITEMS], work13[ITEMS], work15[ITEMS];
  double work17[ITEMS], runScale[ITEMS], scale[ITEMS];
  double mergedUp[N], mergedLo[N], work19[M], work20[M], work21[M];
  int work14[N > M ? N : M];
  int work35[ITEMS], boundCode[N], rowEq[M];
  int colBeg[ITEMS], colEnd[ITEMS], status[ITEMS], candList[ITEMS], candMark[ITEMS];
  int activeColList[ITEMS], colTouched[ITEMS], elimList[ITEMS], colCount[N];
  int colIdx[COLIDX_CAP];
  /* colBeg and colEnd are laid out by the driver; nothing to set. */

  PresolveParams params;
  memset(&params, 0, sizeof params);
  params.msgLevel = 0;
  params.msgCallback = printLine;

  int nnz = NNZ;
  int elimCount = 0;
  int resultCode = 0;
  int rowsRemoved = 0;
  double objConst = 0.0; /* the driver adds to it */
  const int scaleSwitch = 1;

  printf("qzpresolve %s (%s)\n", libqzpresolve_version, libqzpresolve_build_date);
  printf("presolving %d rows, %d columns, %d entries:\n", M, N, NNZ);

  presolveDriver(M, N, &nnz, VALUE_CAP, COLIDX_CAP, obj, rowShift, lo, up, work10, work11,
                 work12, work13, work14, work15, mergedUp, work17, mergedLo, work19, work20,
                 work21, runScale, scale, value, boundCode, rowEq, colStart, colBeg, colEnd,
                 status, candList, candMark, activeColList, colTouched, work35, elimList, colType,
                 colCount, rowIdx, colIdx, &elimCount, &resultCode, &objConst, &rowsRemoved,
                 QZ_PROC_DEFAULT, 0, scaleSwitch, &params, INF);

  printf("\nresult %d (%s), %d rows removed, %d items in the elimination list, "
         "objective constant %g\n",
         resultCode, resultText(resultCode), rowsRemoved, elimCount, objConst);
  if (resultCode != QZ_RESULT_DONE && resultCode != QZ_RESULT_EMPTY) return 1;

  /* An item is still in the problem while its status is -1 or above. */
  printf("\n%-10s %8s %10s %10s %8s\n", "column", "status", "lower", "upper", "entries");
  for (int j = 0; j < N; ++j) {
    printf("%-10s %8d ", colName[j], status[j]);
    printBound(lo[j]);
    printf(" ");
    printBound(up[j]);
    printf(" %8d%s\n", colCount[j], status[j] >= -1 ? "" : "   (removed)");
  }
  printf("\n%-10s %8s %10s %10s %10s\n", "row", "status", "lower", "upper", "shift");
  for (int i = 0; i < M; ++i) {
    printf("%-10s %8d ", rowName[i], status[N + i]);
    printBound(lo[N + i]);
    printf(" ");
    printBound(up[N + i]);
    printf(" %10.4g%s\n", rowShift[i], status[N + i] >= -1 ? "" : "   (removed)");
  }
  if (elimCount > 0) {
    printf("\nremoved, in order:");
    for (int k = 0; k < elimCount; ++k) {
      const int item = elimList[k];
      if (item >= 1 && item <= N)
        printf(" %s", colName[item - 1]);
      else
        printf(" %s", rowName[item - N - 1]);
    }
    printf("\n");
  }

  /* Compaction and row numbering: rowPerm[i] is the place of row i+1, active
   * rows first. The library's zero as drop tolerance keeps every entry. */
  int nnzEnd = 0, activeRows = 0, activeCols = 0, rowPerm[M];
  permuteInactiveRows(M, N, &nnzEnd, obj, lo, up, value, colStart, rowIdx, colCount, status,
                      &resultCode, &activeRows, &activeCols, rowPerm, &params, params.zeroTol,
                      params.infBound);
  if (resultCode != QZ_RESULT_DONE) {
    printf("permuteInactiveRows: result %d (%s)\n", resultCode, resultText(resultCode));
    return 1;
  }

  /* The reduced problem: the first colCount[j] entries of each active column,
   * rows renumbered by rowPerm, row bounds lo + rowShift (infinite stays
   * infinite). Dense here, for the tiny solver. */
  const double infBound = params.infBound;
  int reducedCol[N], nc = 0;
  for (int j = 0; j < N; ++j)
    if (status[j] >= -1) reducedCol[nc++] = j;
  const int nr = activeRows;
  if (nc != activeCols || nc + nr > TINY_LP_MAX_ITEMS) return 1;
  double a[TINY_LP_MAX_ITEMS * TINY_LP_MAX_ITEMS] = {0};
  double cost[TINY_LP_MAX_ITEMS], cLo[TINY_LP_MAX_ITEMS], cUp[TINY_LP_MAX_ITEMS];
  double rLo[TINY_LP_MAX_ITEMS], rUp[TINY_LP_MAX_ITEMS];
  for (int c = 0; c < nc; ++c) {
    const int j = reducedCol[c];
    for (int p = colStart[j] - 1; p < colStart[j] - 1 + colCount[j]; ++p)
      a[(rowPerm[rowIdx[p] - 1] - 1) * nc + c] = value[p];
    cost[c] = obj[j];
    cLo[c] = lo[j];
    cUp[c] = up[j];
  }
  for (int i = 0; i < M; ++i) {
    if (status[N + i] < -1) continue;
    const int r = rowPerm[i] - 1;
    rLo[r] = lo[N + i] > -infBound ? lo[N + i] + rowShift[i] : -INF;
    rUp[r] = up[N + i] < infBound ? up[N + i] + rowShift[i] : INF;
  }
  const TinyLp reduced = {nr, nc, a, cost, cLo, cUp, rLo, rUp, infBound};
  TinyLpSolution rs;
  if (tinyLpSolve(&reduced, &rs) != TINY_LP_OPTIMAL) {
    printf("the reduced problem has no optimum\n");
    return 1;
  }
  double reducedObjective = rs.objective + objConst;
  printf("\nreduced problem: %d rows, %d columns, optimum %g (with the constant)\n", nr, nc,
         reducedObjective);

  /* The solution goes into the active items. ts_pstsol reads the basis from
   * presolve's status array, so the solver's flags (1 basic, 0 nonbasic) are
   * written over the active items of a copy; the codes of removed items stay. */
  double xVal[ITEMS] = {0}, yVal[M] = {0}, dVal[N] = {0};
  int basisStatus[ITEMS];
  memcpy(basisStatus, status, sizeof basisStatus);
  for (int c = 0; c < nc; ++c) {
    const int j = reducedCol[c];
    xVal[j] = rs.x[c];
    dVal[j] = rs.d[c];
    basisStatus[j] = rs.colBasic[c];
  }
  for (int i = 0; i < M; ++i) {
    if (status[N + i] < -1) continue;
    const int r = rowPerm[i] - 1;
    yVal[i] = rs.y[r];
    basisStatus[N + i] = rs.rowBasic[r];
  }
  /* Columns permuteInactiveRows took out are in no record: value, cost as
   * reduced cost, nonbasic. */
  for (int j = 0; j < N; ++j) {
    if (status[j] != QZ_STATUS_EMPTY_COLUMN) continue;
    xVal[j] = emptyColumnValue(obj[j], lo[j], up[j], infBound);
    dVal[j] = obj[j];
    basisStatus[j] = 0;
    reducedObjective += obj[j] * xVal[j];
  }

  double rowRhs[M], rowAct[M], work[ITEMS];
  int basisFlag[ITEMS], elimPos[ITEMS];
  memcpy(rowRhs, rowShift, sizeof rowRhs);
  ts_pstsol(&params, colStart, rowIdx, value, basisStatus, basisStatus + N, boundCode, up, lo,
            up + N, lo + N, rowRhs, obj, xVal, yVal, dVal, basisFlag, elimPos, rowAct, scale,
            scaleSwitch, elimList, elimCount, work);

  /* Back to the LP's units (scaling divides entry a_ij by scale[j]*scale[n+i]). */
  double x[N], d[N], y[M], act[M] = {0};
  for (int j = 0; j < N; ++j) {
    x[j] = xVal[j] / scale[j];
    d[j] = dVal[j] * scale[j];
  }
  for (int i = 0; i < M; ++i) y[i] = yVal[i] / fabs(scale[N + i]);

  /* The check: feasible, d = c - A^T y with the signs of an optimum, as many
   * basic items as rows, and the optimum of the LP solved as stated. */
  const double tol = 1e-7;
  double objective = 0.0;
  int basicCount = 0;
  for (int j = 0; j < N; ++j) {
    double dj = kObj[j];
    for (int p = kColStart[j] - 1; p < kColStart[j + 1] - 1; ++p) {
      act[kRowIdx[p] - 1] += kValue[p] * x[j];
      dj -= kValue[p] * y[kRowIdx[p] - 1];
    }
    objective += kObj[j] * x[j];
    check(fabs(dj - d[j]) <= tol, "reduced cost is c - A^T y", colName[j]);
    check(x[j] >= kLo[j] - tol && x[j] <= kUp[j] + tol, "column within its bounds", colName[j]);
    if (x[j] > kLo[j] + tol) check(d[j] <= tol, "reduced cost <= 0 above the lower bound", colName[j]);
    if (x[j] < kUp[j] - tol) check(d[j] >= -tol, "reduced cost >= 0 below the upper bound", colName[j]);
    basicCount += basisFlag[j] == 1;
  }
  for (int i = 0; i < M; ++i) {
    const double l = kLo[N + i], u = kUp[N + i];
    check(act[i] >= l - tol && act[i] <= u + tol, "row within its bounds", rowName[i]);
    if (act[i] > l + tol) check(y[i] <= tol, "dual <= 0 above the lower bound", rowName[i]);
    if (act[i] < u - tol) check(y[i] >= -tol, "dual >= 0 below the upper bound", rowName[i]);
    basicCount += basisFlag[N + i] == 1;
  }
  check(basicCount == M, "as many basic items as rows", "basis");
  check(fabs(objective - reducedObjective) <= tol * (1 + fabs(objective)),
        "objective of the reduced problem plus the constant", "objective");

  const TinyLp stated = {M, N, NULL, kObj, kLo, kUp, kLo + N, kUp + N, 0.9 * INF};
  double dense[M * N] = {0};
  for (int j = 0; j < N; ++j)
    for (int p = kColStart[j] - 1; p < kColStart[j + 1] - 1; ++p)
      dense[(kRowIdx[p] - 1) * N + j] = kValue[p];
  TinyLp direct = stated;
  direct.a = dense;
  TinyLpSolution ds;
  check(tinyLpSolve(&direct, &ds) == TINY_LP_OPTIMAL, "the LP as stated solves", "direct");
  check(fabs(objective - ds.objective) <= tol * (1 + fabs(objective)),
        "optimum of the LP solved as stated", "objective");

  printf("\n%-10s %10s %10s %6s\n", "column", "value", "red. cost", "basis");
  for (int j = 0; j < N; ++j)
    printf("%-10s %10.4g %10.4g %6s\n", colName[j], x[j], d[j] + 0.0, basisFlag[j] ? "basic" : "");
  printf("\n%-10s %10s %10s %6s\n", "row", "activity", "dual", "basis");
  for (int i = 0; i < M; ++i)
    printf("%-10s %10.4g %10.4g %6s\n", rowName[i], act[i], y[i] + 0.0,
           basisFlag[N + i] ? "basic" : "");
  printf("\nobjective %g (solved as stated: %g): %s\n", objective, ds.objective,
         failures == 0 ? "ok" : "WRONG");
  return failures == 0 ? 0 : 1;
}
