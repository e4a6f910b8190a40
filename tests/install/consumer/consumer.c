/* Presolves min x1 + 2 x2 + x3 over x1 + x2 + x3 >= 1, x1 - x2 <= 2, with
 * x1, x2 in [0, 10] and x3 fixed at 0.25, through the C interface: the fixed
 * column leaves, both rows and the other two columns stay. */
#include <stdio.h>
#include <string.h>

#include "qzpresolve.h"

enum { N = 3, M = 2, NNZ = 5, ITEMS = N + M, CAP = 2 * NNZ + 1 };

int main(void) {
  int colStart[N + 1] = {1, 3, 5, 6};
  int rowIdx[CAP] = {1, 2, 1, 2, 1};
  double value[CAP] = {1, 1, 1, -1, 1};
  double obj[N] = {1, 2, 1};
  double lo[ITEMS] = {0, 0, 0.25, 1, -1e30}, up[ITEMS] = {10, 10, 0.25, 1e30, 2};
  double rowShift[M] = {0, 0};
  double w10[ITEMS], w11[ITEMS], w12[ITEMS], w13[ITEMS], w15[ITEMS], w17[ITEMS], runScale[ITEMS],
      scale[ITEMS], mergedUp[N], mergedLo[N], w19[M], w20[M], w21[M];
  int w14[N], w35[ITEMS], boundCode[N], rowEq[M], colBeg[ITEMS], colEnd[ITEMS], status[ITEMS],
      candList[ITEMS], candMark[ITEMS], activeCols[ITEMS], colTouched[ITEMS], elimList[ITEMS],
      colType[ITEMS] = {0}, colCount[N], colIdx[NNZ];
  int nnz = NNZ, elimCount = 0, resultCode = -1, rowsRemoved = 0;
  double objConst = 0.0;
  PresolveParams params;
  memset(&params, 0, sizeof params);

  presolveDriver(M, N, &nnz, CAP, NNZ, obj, rowShift, lo, up, w10, w11, w12, w13, w14, w15,
                 mergedUp, w17, mergedLo, w19, w20, w21, runScale, scale, value, boundCode, rowEq,
                 colStart, colBeg, colEnd, status, candList, candMark, activeCols, colTouched, w35,
                 elimList, colType, colCount, rowIdx, colIdx, &elimCount, &resultCode, &objConst,
                 &rowsRemoved, QZ_PROC_DEFAULT, 0, 1, &params, 1e30);
  const int ok = resultCode == QZ_RESULT_DONE && status[2] == -3 && colCount[0] == 2 &&
                 colCount[1] == 2 && rowShift[0] == -0.25 && objConst == 0.25;
  printf("qzpresolve %s (%s): C interface %s\n", libqzpresolve_version, libqzpresolve_build_date,
         ok ? "ok" : "WRONG");
  return ok ? 0 : 1;
}
