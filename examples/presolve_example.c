/*
 * Presolving a small LP through the C interface of qzpresolve.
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
 * items N+1..N+M.
 */
#include <stdio.h>
#include <string.h>

#include "qzpresolve.h"

enum {
  N = 5,        /* columns */
  M = 5,        /* rows */
  NNZ = 14,     /* matrix entries */
  ITEMS = N + M,
  /* The pass builds its row file behind the column values (2*NNZ + 1 entries)
   * and the column numbers of the row file in colIdx (NNZ entries); the
   * aggregation step works in further room behind the matrix, so both get
   * more than that. */
  VALUE_CAP = 3 * NNZ + 1,
  COLIDX_CAP = 2 * NNZ
};

#define INF 1e30

static const char *const colName[N] = {"tables", "chairs", "shelves", "overtime", "delivery"};
static const char *const rowName[M] = {"wood", "labour", "chairmax", "output", "contract"};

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

int main(void) {
  /* The column file: column j owns positions colStart[j] .. colStart[j+1]-1. */
  int colStart[N + 1] = {1, 5, 9, 13, 14, 15};
  int rowIdx[VALUE_CAP] = {1, 2, 4, 5,   /* tables */
                           1, 2, 3, 4,   /* chairs */
                           1, 2, 4, 5,   /* shelves */
                           2,            /* overtime */
                           1};           /* delivery */
  double value[VALUE_CAP] = {4, 2, 1, 1,
                             1, 1, 1, 1,
                             2, 1, 1, 1,
                             -1,
                             3};
  double obj[N] = {-30, -8, -12, 15, 2};
  /* Bounds over items: the five columns, then the five rows. */
  double lo[ITEMS] = {0, 0, 0, 0, 4, -INF, -INF, -INF, -INF, 5};
  double up[ITEMS] = {INF, 30, INF, 10, 4, 60, 40, 30, INF, 20};
  double rowShift[M] = {0, 0, 0, 0, 0};
  int colType[ITEMS] = {0}; /* no integer or protected columns */

  /* Work and output arrays, sized over items so each is large enough. */
  double work10[ITEMS], work11[ITEMS], work12[ITEMS], work13[ITEMS], work15[ITEMS];
  double work17[ITEMS], work19[ITEMS], work20[ITEMS], work21[ITEMS];
  double mergedUp[ITEMS], mergedLo[ITEMS], runScale[ITEMS], scale[ITEMS];
  int work14[ITEMS], work35[ITEMS], boundCode[ITEMS], rowEq[ITEMS];
  int colBeg[ITEMS], colEnd[ITEMS], status[ITEMS], candList[ITEMS], candMark[ITEMS];
  int activeCols[ITEMS], colTouched[ITEMS], elimList[ITEMS], colCount[ITEMS];
  int colIdx[COLIDX_CAP];

  /* The active part of every column starts as its whole area. */
  for (int j = 0; j < N; ++j) {
    colBeg[j] = colStart[j];
    colEnd[j] = colStart[j + 1] - 1;
  }
  for (int i = 0; i < M; ++i) colBeg[N + i] = colEnd[N + i] = 0;

  PresolveParams params;
  memset(&params, 0, sizeof params);
  params.msgLevel = 0;
  params.msgCallback = printLine;

  int nnz = NNZ;
  int elimCount = 0;
  int resultCode = 0;
  int rowsRemoved = 0;
  double objConst = 0.0;

  printf("qzpresolve %s (%s)\n", libqzpresolve_version, libqzpresolve_build_date);
  printf("presolving %d rows, %d columns, %d entries:\n", M, N, NNZ);

  presolveDriver(M, N, &nnz, VALUE_CAP, COLIDX_CAP, obj, rowShift, lo, up, work10, work11,
                 work12, work13, work14, work15, mergedUp, work17, mergedLo, work19, work20,
                 work21, runScale, scale, value, boundCode, rowEq, colStart, colBeg, colEnd,
                 status, candList, candMark, activeCols, colTouched, work35, elimList, colType,
                 colCount, rowIdx, colIdx, &elimCount, &resultCode, &objConst, &rowsRemoved,
                 QZ_PROC_DEFAULT, 0, 1, &params, INF);

  printf("\nresult %d (%s), %d rows removed, %d items in the elimination list, "
         "objective constant %g\n",
         resultCode, resultText(resultCode), rowsRemoved, elimCount, objConst);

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
      else if (item > N && item <= ITEMS)
        printf(" %s", rowName[item - N - 1]);
      else
        printf(" #%d", item);
    }
    printf("\n");
  }

  /* The model is feasible and bounded, so presolve must not report otherwise. */
  return resultCode == QZ_RESULT_DONE || resultCode == QZ_RESULT_EMPTY ? 0 : 1;
}
