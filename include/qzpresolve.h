/*
 * qzpresolve -- presolve and postsolve for linear programs.
 *
 * C interface. Everything the library works on belongs to the caller: it keeps
 * no global state, allocates nothing and does no input or output. All arrays
 * are passed as a pointer to their entry 1 and are indexed from 1 in the
 * descriptions below; indices, counts and codes are 32-bit ints, values are
 * doubles. The problem is a minimisation.
 *
 * Items: columns are items 1..n, rows are items n+1..n+m. Row i reads
 *     lo[n+i] <= sum_j a_ij x_j - rowShift[i] <= up[n+i]
 * over the columns still in the problem. A bound at or beyond 0.9*infinity
 * (in magnitude) is infinite.
 *
 * Calling order: presolveDriver, permuteInactiveRows, then (after solving the
 * reduced problem) ts_pstsol, all with the same PresolveParams block. The C++
 * API in qzpresolve.hpp does all of the bookkeeping described here and is the
 * easiest way to use the library; the contract below is for C callers.
 */
#ifndef QZPRESOLVE_H
#define QZPRESOLVE_H

#if defined(QZPRESOLVE_BUILDING_LIBRARY)
#define QZ_EXPORT __attribute__((visibility("default")))
#else
#define QZ_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives the address of a NUL-terminated message line (no terminator). The
 * result is ignored. Called synchronously, once per line; the text is valid
 * only during the call. */
typedef int (*PresolveMessageCallback)(const char *text);

/* The parameter block. presolveDriver restores every default on each call
 * (setPresolveDefaults) and then applies its own arguments; permuteInactiveRows
 * and ts_pstsol read the block as the driver left it. The caller sets only
 * msgLevel and msgCallback. */
typedef struct PresolveParams {
  int numCols;        /* n, set by the driver */
  int numRows;        /* m, set by the driver */
  int numItems;       /* n + m */
  int numNonzeros;    /* stored entries of the column file; handed back by the driver */
  int aggrEliminated; /* pairs eliminated by the last aggregator pass */
  int nonzerosIn;     /* nonzero count at entry, kept for the caller */
  int rowFileLen;     /* colIdx positions the aggregator may use for its row file */
  double reservedTol1; /* 1e-8, not read by the library */
  double reservedTol2; /* 1e-8, not read by the library */
  double fixTol;      /* 1e-10: relative tolerance of a fixed column / equality row */
  double zeroTol;     /* 1e-35: magnitudes at or below are zero */
  double infValue;    /* the caller's infinity (driver argument) */
  double infBound;    /* 0.9 * infValue */
  int scalePassOpt;   /* 5: pass limit of the scaling run (low byte) */
  int scaleMethodOpt; /* 2: scaling method (low byte), 0 = no run */
  double reservedScale1; /* 100.0, not read by the library */
  double reservedScale2; /* 0.0, not read by the library */
  double scaleTol;    /* 1e-12 */
  double reservedTiny1; /* 1e-25, not read by the library */
  double reservedTiny2; /* 1e-25, not read by the library */
  double reservedTiny3; /* 1e-25, not read by the library */
  double reservedLimit1; /* 150.0, not read by the library */
  double reservedLimit2; /* 50000.0, not read by the library */
  double reservedLimit3; /* 150.0, not read by the library */
  double reservedLimit4; /* 10.0, not read by the library */
  int reservedInt1;   /* 2, not read by the library */
  int reservedInt2;   /* -3, not read by the library */
  int procMask;       /* enabled procedures (driver argument), default 383 */
  int maxPasses;      /* 4 */
  int boundMode;      /* 0 keep, 1 tighten, 2 relax (driver argument) */
  double feasTol;     /* 1e-8: lo - up > feasTol is inconsistent */
  double boundRelaxCap; /* 1000.0; 0.09 * infValue in bound mode 1 */
  double dualBoundCap;  /* 10000.0 */
  double pivotRelTol;   /* 0.01 */
  double pivotAbsTol;   /* 1e-4 */
  double fillInLimit;   /* 40.0 */
  double depPivotTol;   /* 1e-8 */
  int dualSweeps;       /* 10 */
  int boundSweeps;      /* 5 */
  double reservedTol3;  /* 0.5, not read by the library */
  double reservedTol4;  /* 0.001, not read by the library */
  double depRhsTol;     /* 1e-12 */
  double depDropTol;    /* 1e-15 */
  int msgLevel;         /* caller: verbosity of the few conditional messages */
  char msgBuffer[128];  /* the current message line, NUL-terminated */
  PresolveMessageCallback msgCallback; /* caller: may be null (silent) */
} PresolveParams;

/* Procedure mask bits (argument procMask of presolveDriver). */
enum {
  QZ_PROC_ROWSNG = 1,     /* row singletons */
  QZ_PROC_COLSNG = 2,     /* column singletons */
  QZ_PROC_ROWACT = 4,     /* row activity check */
  QZ_PROC_CHEPDU = 8,     /* cheap dual check */
  QZ_PROC_DUCHEK = 16,    /* dual check */
  QZ_PROC_BNDCHK = 32,    /* bound check */
  QZ_PROC_DUPLICATES = 64,/* duplicate rows and columns */
  QZ_PROC_DBLROW = 128,   /* doubleton rows */
  QZ_PROC_AGGREGATE = 256,/* doubleton-row aggregation */
  QZ_PROC_DEPROWS = 512,  /* dependent rows */
  QZ_PROC_SPARSER = 1024, /* nonzero cancellation */
  QZ_PROC_DUAL_ROWS = 4096, /* the dual check may remove rows */
  QZ_PROC_DEFAULT = 383
};

/* Result codes. */
enum {
  QZ_RESULT_DONE = 0,
  QZ_RESULT_EMPTY = 2,        /* nothing left */
  QZ_RESULT_DUAL_INFEAS = 3,  /* unbounded objective */
  QZ_RESULT_PRIMAL_INFEAS = 4,
  QZ_RESULT_NO_ROOM = -2,     /* no parameter block, or not enough room */
  QZ_RESULT_UNBOUNDED_EMPTY = -3
};

/* Status of an active column that permuteInactiveRows took out (no active entry left). */
#define QZ_STATUS_EMPTY_COLUMN (-2147483647 - 1)

/* Version ("1.0.0.0") and build date ("Mmm dd yyyy") of the library. */
QZ_EXPORT extern const char *const libqzpresolve_version;
QZ_EXPORT extern const char *const libqzpresolve_build_date;

/*
 * presolveDriver: reduce the problem in place.
 *
 * Column file: column j owns positions colStart[j] .. colStart[j+1]-1 of
 * rowIdx (row numbers 1..m) and of value. rowIdxCap is the capacity of rowIdx
 * and value. A presolve pass builds the row file behind the column values, so
 * the value array must hold 2*nnz + 1 entries and colIdx (capacity colIdxCap)
 * nnz entries, or the pass is skipped ("Not enough memory, presolve skipped").
 * (When the areas do not start at entry 1, or hold more than nnz entries, the
 * row file goes behind entry colStart[n+1]-1 and needs room for all of them.)
 * Scaling needs 2*nnz <= rowIdxCap.
 *
 * Sizes of the arrays (entries): obj n; rowShift m; lo, up n+m; the work
 * arrays w10..w13, w15, w17, runScale, scale n+m; mergedUp, mergedLo n;
 * w19, w20 m; boundCode n; rowEq m; colStart n+1; colBeg, colEnd, status,
 * candList, candMark, activeCols, colTouched, w35, elimList, colType n+m;
 * colCount n. w14 (max(n, m) ints) and w21 (m doubles) are aggregator work.
 *
 * On entry colBeg[j] and colEnd[j] give the active part of column j, normally
 * its whole area (colStart[j] and colStart[j+1]-1); a presolve pass rebuilds
 * them, and the final report reads them when no pass ran. colType holds n+m
 * words: bit 2 marks an integer column, bit 1 keeps a column out of the dual
 * checks and substitutions; the row words are read by the dual check only.
 *
 * On return: status[k] >= -1 marks an active item; the active entries of
 * column j are positions colBeg[j]..colEnd[j] (colCount[j] of them, at the
 * front of its area); *elimCount items are recorded in elimList; *resultCode
 * is 0 (done), 2 (nothing left), 3 (dual infeasible), 4 (primal infeasible)
 * or -2 (no parameter block / not enough room); *nnz is the stored entry count.
 * The records left in status, elimList, lo, up, obj, rowShift and boundCode
 * are what ts_pstsol undoes: keep them unchanged until then.
 */
QZ_EXPORT void presolveDriver(
    int m, int n, int *nnz, int rowIdxCap, int colIdxCap, double *obj,
    double *rowShift, double *lo, double *up, double *work10, double *work11,
    double *work12, double *work13, int *work14, double *work15,
    double *mergedUp, double *work17, double *mergedLo, double *work19,
    double *work20, double *work21, double *runScale, double *scale,
    double *value, int *boundCode, int *rowEq, int *colStart, int *colBeg,
    int *colEnd, int *status, int *candList, int *candMark, int *activeCols,
    int *colTouched, int *work35, int *elimList, const int *colType,
    int *colCount, int *rowIdx, int *colIdx, int *elimCount, int *resultCode,
    double *objConst, int *rowsRemoved, int procMask, int boundMode,
    int scaleSwitch, PresolveParams *params, double infinity);

/*
 * permuteInactiveRows: after presolveDriver, drop entries with |a| <= tolerance
 * from the column file (closing the gaps; colStart is rewritten and *nnzEnd =
 * colStart[n+1]), check the bounds of the active columns once more, take an
 * active column without active entries out (status QZ_STATUS_EMPTY_COLUMN), and
 * number the rows: rowPerm[i] is 1, 2, ... for active rows in order and m,
 * m-1, ... for removed rows. Row numbers stored in rowIdx are not changed.
 * *resultCode: 0, 4 (inconsistent column bounds), -3 (an empty column whose
 * cost drives it to an infinite bound) or -2 (no parameter block); on 4 and -3
 * the column file is only partly compacted and must not be used.
 *
 * Reading the reduced problem: an active column j (status >= -1) has its
 * colCount[j] active entries in the first positions from colStart[j]; their
 * row numbers are the original ones (renumber them with rowPerm). An active
 * row i reads lo[n+i] + rowShift[i] <= sum_j a_ij x_j <= up[n+i] + rowShift[i],
 * an infinite side staying infinite. The objective constant is the caller's
 * value plus objConst plus obj[j] times the value of each column taken out here.
 *
 * A column taken out here is not in elimList: before ts_pstsol the caller
 * gives it its value (the finite bound its cost favours; with a zero cost the
 * feasible value nearest 0) in xVal, its reduced cost obj[j] in dVal, and a
 * nonbasic status (0).
 */
QZ_EXPORT void permuteInactiveRows(int m, int n, int *nnzEnd, const double *obj,
                                   const double *lo, const double *up,
                                   double *value, int *colStart, int *rowIdx,
                                   int *colCount, int *status, int *resultCode,
                                   int *activeRows, int *activeCols,
                                   int *rowPerm, PresolveParams *params,
                                   double tolerance, double infBound);

/*
 * ts_pstsol: map a solution of the reduced problem back to every item.
 *
 * Before the call, for the active items (status >= -1):
 *   xVal[j]   the solver's value of column j (in the units of column j after
 *             presolve, i.e. scaled by scale[j] when scaling ran),
 *   yVal[i]   the dual value of row i, dVal[j] the reduced cost of column j,
 *   colStatus / rowStatus: the solver's basis, 1 basic and 0 nonbasic.
 * rowRhs starts as a copy of the rowShift array presolveDriver returned.
 * colStart, rowIdx and value are the column file as permuteInactiveRows left
 * it (every entry of a column's area counts, active or not).
 *
 * On return xVal, yVal, dVal and basisFlag (1 basic, 0 nonbasic) are set for
 * every item, in the scaled units of each item (scaling divides entry a_ij by
 * scale[j]*scale[n+i]): in original units a column value is xVal[j]/scale[j]
 * and its reduced cost dVal[j]*scale[j]; a row value is xVal[n+i]*|scale[n+i]|
 * and its dual yVal[i]/|scale[n+i]|. scaleOn > 0 says the factors are in use
 * where postsolve needs them inside the walk. Sign convention (minimisation):
 * d = c - A^T y, y_i >= 0 for a row at its lower bound, <= 0 at its upper one.
 * Row values: a row that was never removed gets
 * sum_j a_ij x_j - rowShift[i] + lo[n+i] (its own finite lower bound added
 * back), a removed row sum_j a_ij x_j - rowShift[i]. The bound and cost slots
 * that removals used as records get bounds and costs back, and rowRhs is used
 * as work: keep copies of lo, up, obj and rowShift to postsolve a second time.
 * Active items keep the solver's values, duals and basis, except where a
 * doubleton row freed a column by moving its bounds onto the other column:
 * when the solver holds that other column at such a bound, the row's dual
 * takes its reduced cost and the two trade their basis positions.
 *
 * Work arrays: elimPos n+m ints, rowAct m doubles, work n+m doubles.
 */
QZ_EXPORT void ts_pstsol(PresolveParams *params, const int *colStart,
                         const int *rowIdx, const double *value,
                         const int *colStatus, const int *rowStatus,
                         const int *boundCode, double *colUp, double *colLo,
                         double *rowUp, double *rowLo, double *rowRhs,
                         double *obj, double *xVal, double *yVal, double *dVal,
                         int *basisFlag, int *elimPos, double *rowAct,
                         const double *scale, int scaleOn, const int *elimList,
                         int elimCount, double *work);

#ifdef __cplusplus
}
#endif

#endif /* QZPRESOLVE_H */
