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
  double pivotAbsTol;   /* 1e-4; dependent rows read it, and depPivotTol,
                           against each row's largest entry */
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
  QZ_PROC_DUAL_ROWS = 4096, /* the dual check may remove rows whose dual it pins */
  QZ_PROC_PARCOL = 8192,  /* dominated parallel columns: of two columns with
                             proportional entries, the dearer one per unit goes
                             to its bound when the cheaper one can take over
                             without end (status -12, nonbasic at that bound) */
  QZ_PROC_REDROW = 16384, /* rows redundant under implied column bounds: a row
                             whose activity range, with the column bounds that
                             the other rows still in the problem imply, lies
                             within its sides (status -5, basic, dual 0; no
                             column bound changes) */
  QZ_PROC_SLACK = 32768,  /* slack column singletons: a continuous column of
                             cost 0 with one entry folds into its row's sides
                             (status -13; boundCode = 128 * row + flags, its
                             bounds and the row's sides over its entry in its
                             lo, up and obj slots) */
  QZ_PROC_IMPLFREE = 65536, /* with QZ_PROC_AGGREGATE: continuous columns whose
                             bounds the other rows they are in imply (at least
                             as tight as their own), substituted out through an
                             equality row (status -10, column then row, as the
                             free columns) while these substitutions leave no
                             more nonzeros than they found */
  QZ_PROC_FORCED_SLACK = 131072, /* column singletons whose cost holds their
                             row at a side: the column leaves, its cost moves
                             onto the row's other columns and the row keeps
                             the side its other bound makes (status -13 and
                             flag 32 in boundCode; its cost stays in obj) */
  QZ_PROC_DEFAULT = 383
};

/* Result codes. */
enum {
  QZ_RESULT_DONE = 0,
  QZ_RESULT_EMPTY = 2,        /* nothing left */
  QZ_RESULT_DUAL_INFEAS = 3,  /* dual infeasible: infeasible or unbounded */
  QZ_RESULT_PRIMAL_INFEAS = 4,
  QZ_RESULT_NO_ROOM = -2,     /* no parameter block, an invalid argument, or not enough room */
  QZ_RESULT_UNBOUNDED_EMPTY = -3 /* permuteInactiveRows: dual infeasible, as 3 */
};

/* Status of an active column that permuteInactiveRows took out (no active entry left). */
#define QZ_STATUS_EMPTY_COLUMN (-2147483647 - 1)

/* Version ("1.0.0.0") and build date ("Mmm dd yyyy") of the library. */
QZ_EXPORT extern const char *const libqzpresolve_version;
QZ_EXPORT extern const char *const libqzpresolve_build_date;

/*
 * presolveDriver: reduce the problem in place.
 *
 * Arguments, with their sizes in entries (n columns, m rows; "in" is read,
 * "out" written, "io" both, "work" neither read on entry nor meaningful on
 * return):
 *
 *   m, n          in    number of rows and columns
 *   nnz           io    in: the stored entries of the column file, normally
 *                       colStart[n+1] - 1; out: the stored entries now (active
 *                       or not; the active ones are counted in colCount)
 *   rowIdxCap     in    capacity of rowIdx and of value (see Capacities)
 *   colIdxCap     in    capacity of colIdx
 *   obj           io    n: objective coefficients
 *   rowShift      io    m: row shifts, see "Items" above; zero when the row
 *                       bounds are absolute. Removed columns move into them.
 *   lo, up        io    n+m: lower and upper bounds, columns 1..n, then rows
 *   work10..13    work  n+m doubles each
 *   work14        work  max(n, m) ints
 *   work15        work  n+m doubles
 *   mergedUp      out   n (duplicate columns)
 *   work17        work  n+m doubles
 *   mergedLo      out   n (duplicate columns)
 *   work19, 20    work  m doubles each
 *   work21        work  m doubles
 *   runScale      work  n+m
 *   scale         out   n+m: scale factors, 1.0 for every item unless scaling ran
 *   value         io    rowIdxCap: the entries a_ij of the column file
 *   boundCode     out   n: per-column codes for ts_pstsol
 *   rowEq         work  m
 *   colStart      io    n+1: column j owns positions colStart[j] ..
 *                       colStart[j+1]-1 of rowIdx and value
 *   colBeg, colEnd out  n+m: the active part of column j is positions
 *                       colBeg[j] .. colEnd[j] of its area, at its front; the
 *                       row half (entries n+1..n+m) is work. Neither half is
 *                       read on entry.
 *   status        out   n+m: >= -1 for an item still in the problem, below -1
 *                       the code of the reduction that removed it
 *   candList, candMark, activeCols, colTouched, work35
 *                 work  n+m ints each (activeCols here is the pass's list of
 *                       active columns and rows, not a count)
 *   elimList      out   n+m: the removed items in the order of removal
 *   colType       in    n+m: for column j, (colType[j] & 2) != 0 marks an
 *                       integer column (its bounds are rounded to integers),
 *                       (colType[j] & 1) != 0 keeps it out of the dual checks
 *                       and of substitutions; colType[j] > 0 keeps it unscaled
 *                       while the passes run. Word n+i of row i: non-zero keeps
 *                       a singleton column of row i from setting the row's dual
 *                       bounds (dual check). All 0 for a plain LP.
 *   colCount      out   n: the active entries of each column (at the front of
 *                       its area), 0 for a removed column
 *   rowIdx        io    rowIdxCap: row numbers 1..m of the column file
 *   colIdx        work  colIdxCap ints
 *   elimCount     out   the number of items in elimList
 *   resultCode    out   0 done, 2 nothing left (no row and no column), 3 dual
 *                       infeasible: infeasible or unbounded (a cost improves
 *                       without limit along a direction the rows allow; the
 *                       primal may have no feasible point all the same, and
 *                       only a solver settles which; not given once bound
 *                       mode 2 has dropped a bound), 4 primal infeasible
 *                       (the item at fault has status 3), -2 no parameter
 *                       block, an invalid argument (below) or no room
 *   objConst      io    the objective constant: the driver adds the cost of
 *                       every removed column to the value passed and never
 *                       clears it (pass 0 to get the constant alone)
 *   rowsRemoved   out   the number of rows removed (status below -1)
 *   procMask      in    the procedures to run, the QZ_PROC_ bits
 *                       (QZ_PROC_DEFAULT); 0 or below runs no presolve pass,
 *                       fixed columns and free rows still leave. Bits that
 *                       name no procedure are accepted and do nothing.
 *   boundMode     in    0 keep: a reduction that would only tighten a column's
 *                       bounds is not made (a singleton row of that kind stays
 *                       in the problem); 1 tighten: a singleton row leaves
 *                       and the bounds it implies stay on its column (bounds
 *                       the bound check propagates through longer rows are
 *                       still given back, so that postsolve stays exact);
 *                       2 relax: as 1, and the bound check drops column
 *                       bounds the rows imply anyway from the bounds it
 *                       keeps (the columns get free);
 *                       a bound it derives for an integer column (colType
 *                       bit 2) and rounds inward past what the rows imply
 *                       stays on that column instead, as a cut, since the
 *                       bounds dropped elsewhere may rest on it
 *   scaleSwitch   in    1 or more (the default of the C++ API and the tool):
 *                       the problem is scaled once, after the first presolve
 *                       pass (see Scaling below); below 1: not scaled, scale
 *                       stays 1.0 and the problem keeps its units
 *   params        io    the parameter block: set msgLevel and msgCallback, the
 *                       driver sets the rest; hand the same block on
 *   infinity      in    the caller's infinity, e.g. 1e30; a bound at or
 *                       beyond 0.9*infinity in magnitude is infinite
 *
 * Capacities. A presolve pass builds a row copy of the matrix behind the
 * column values, so with the areas packed from entry 1 (colStart[1] = 1,
 * colStart[n+1] = nnz + 1) a pass needs
 *     rowIdxCap >= 2*nnz + 1   (value and rowIdx both have rowIdxCap entries)
 *     colIdxCap >= nnz.
 * In general, with S = colStart[n+1] - colStart[1] entries in the areas and
 * E = max(nnz, colStart[n+1] - 1), it needs E + 1 + S <= rowIdxCap and
 * S <= colIdxCap. Without that room the pass is skipped ("Not enough memory,
 * presolve skipped") and only the fixed columns and free rows leave. With
 * 3*S <= colIdxCap a pass also keeps there the position of every entry in
 * the other file, so that removing a column or a row from its rows or
 * columns takes no search; the result is the same either way.
 *
 * An aggregator pass (bits 256, 512, 1024) works on the stored entries of
 * that moment, S' = max(nnz, colStart[n+1] - 1), which fill from the
 * substitutions of an earlier aggregator pass may have raised above the nnz
 * passed in. It needs
 *     rowIdxCap >= 3*S'        colIdxCap >= 2*S'
 * and otherwise is skipped ("Aggregator skipped due to memory limit"). The
 * substitutions also keep copies of the eliminated columns and pivot rows
 * and grow the matrix by their fill; dependent rows need m entries behind S'
 * for each column they reduce; the sparser needs 2*S' + 1 entries of value
 * (its row values, and the last position for the head of its records). Running out of room inside a pass ends the driver with
 * resultCode -2 and, at every message level, one of the messages "Ran out of
 * REAL memory", "Memory error in aggregator", "NOT ENOUGH MEMORY DETECTED IN
 * SUBROUTINE CCOMPRESS" or "...RCOMPRESS" (the substitutions' files cannot
 * grow), "Not enough memory for the factors of dependent rows" or "Memory
 * error in sparser" as the last line before "Aggregator done...", and the
 * reduced problem must not be used; the sparser alone is skipped ("Sparser
 * skipped due to memory limit"). Nothing is ever written past rowIdxCap or
 * colIdxCap.
 *
 * Nonzero cancellation (bit 1024) changes rows of the matrix and records
 * each change for ts_pstsol: from its first record on, the records grow down
 * from the top of rowIdx and value, the last position is kept for their
 * head, and the passes after it work below them (the rules above then apply
 * with rowIdxCap less those positions; the passes before the first record
 * have the arrays whole, with bit 1024 as without it). On return they follow
 * the column file: rowIdx[colStart[n+1]] is their number L, positions
 * colStart[n+1] + 1 .. colStart[n+1] + L of rowIdx and value hold them.
 * permuteInactiveRows moves them with the column file, and ts_pstsol reads
 * them there: keep rowIdx and value whole until postsolve. Bit 1024 of
 * params->procMask tells both that the records are there; when nothing was
 * recorded and the stored entries fill the arrays to the last position
 * (colStart[n+1] > rowIdxCap), the driver clears it. More room does no
 * harm: the C++ API gives
 *     rowIdxCap = 6*nnz + 2*(n+m) + 64,   colIdxCap = 3*nnz + (n+m) + 64,
 * which lets every aggregator pass run on every Netlib model.
 * ts_pstsol gives an equality row that was added into other rows its share
 * of their duals; where the solver (or the postsolve of a later reduction)
 * kept that row basic, it comes back basic with that dual, and the basis
 * flags are then not the basis of the duals. The C++ API takes each such row
 * out of the basis in a degenerate dual simplex step on the original LP; a
 * C caller that needs an optimal basis does the same.
 *
 * The scaling run keeps one double per stored entry behind the column
 * values, so it needs rowIdxCap >= 2*nnz; without that room it is skipped
 * ("Not enough memory, scaling skipped") and the problem keeps its units.
 *
 * Scaling. With scaleSwitch >= 1 the driver gives every column and row still
 * in the problem after the first presolve pass a factor s_j, r_i > 0 (a
 * geometric-mean iteration over the logarithms of the entries, then each
 * column and each row divided by its largest entry) and hands back the
 * scaled problem: entries a_ij/(s_j*r_i), costs c_j/s_j, column bounds times
 * s_j, row bounds and shifts over r_i (infinite bounds stay as passed), so
 * that a scaled column value is s_j*x_j and a scaled row dual r_i*y_i. The
 * factors are in scale (s_j = scale[j], r_i = scale[n+i]); items removed
 * before the run keep 1.0. A column with colType[j] > 0 is held in its own
 * units while the passes run and scaled at the end like the others. The
 * objective constant is not scaled.
 *
 * Invalid arguments. A call is refused with resultCode -2 and one message
 * line ("Invalid argument: ...", naming the first fault), and nothing else is
 * read or written, when m or n is negative (or n + m does not fit an int),
 * when an array of at least one entry by the sizes above is null (arrays of
 * no entries may be null), when nnz, rowIdxCap or colIdxCap is negative, when
 * colStart is not 1 <= colStart[1] <= colStart[2] <= ... <= colStart[n+1] <=
 * rowIdxCap + 1, or when a row number in the areas is not in 1..m. A capacity
 * that holds the column file but not a pass is no fault: the pass is skipped.
 *
 * On return with resultCode 0 or 2 the reduced problem is: the items with
 * status >= -1; for an active column j, its colCount[j] entries at positions
 * colBeg[j] .. colEnd[j], each in an active row and with |a| > zeroTol; the
 * bounds in lo and up (row i read with rowShift[i] as above); the costs in
 * obj, plus *objConst, all in scaled units when scaling ran. Call
 * permuteInactiveRows before handing it to a solver.
 * The records left in status, elimList, lo, up, obj, rowShift, boundCode and
 * scale, and the column file, are what ts_pstsol undoes: keep them unchanged
 * until then.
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
 * permuteInactiveRows: after presolveDriver, prepare the reduced problem for
 * a solver. It drops the entries with |a| <= tolerance from the column file
 * and closes the gaps (colStart is rewritten; *nnzEnd = colStart[n+1], one
 * past the last entry kept), checks the bounds of the active columns once
 * more, takes an active column left without active entries out (status
 * QZ_STATUS_EMPTY_COLUMN), and numbers the rows: rowPerm[i] is 1, 2, ... for
 * the active rows in order and m, m-1, ... for the removed ones.
 *
 * Arguments: m, n; nnzEnd (out); obj, lo, up (in; the first n entries, the
 * columns, are read: pass presolve's arrays); value, colStart, rowIdx (io, as
 * presolveDriver left them); colCount (io, n); status (io, n+m); resultCode
 * (out); activeRows, activeCols (out: a count each, the active rows and the
 * active columns that keep an entry); rowPerm (out, m); params (the block of
 * the presolveDriver call; only its messages are used); tolerance (the drop
 * tolerance: params->zeroTol keeps every entry presolve counts as one);
 * infBound (params->infBound).
 *
 * *resultCode: 0; 4 (inconsistent column bounds); -3 (an empty column whose
 * cost drives it to an infinite bound: dual infeasible, so the LP is
 * infeasible or unbounded, as with presolve's 3); -2 (no parameter
 * block, or an invalid argument: negative m or n, a null array of at least
 * one entry, or a colStart that is not 1 <= colStart[1] <= ... <=
 * colStart[n+1]; one message line names it and nothing else is written). On
 * 4 and -3 the column file is only partly compacted and must not be used.
 *
 * Reading the reduced problem: an active column j (status >= -1) has its
 * colCount[j] entries in positions colStart[j] .. colStart[j]+colCount[j]-1;
 * their row numbers are the original ones: renumber them with rowPerm in a
 * copy, since ts_pstsol needs rowIdx as it is. An active row i reads
 *     lo[n+i] + rowShift[i] <= sum_j a_ij x_j <= up[n+i] + rowShift[i],
 * an infinite side staying infinite. The objective constant is *objConst plus
 * obj[j] times the value of each column taken out here.
 *
 * A column taken out here is not in elimList: before ts_pstsol the caller
 * gives it its value (the finite bound its cost favours; with a zero cost its
 * finite bound nearer to 0, the lower one on a tie, and 0 for a free column)
 * in xVal, its reduced cost obj[j] in dVal, and a nonbasic status (0).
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
 * Arguments, with their sizes:
 *   params              the block of the presolveDriver call
 *   colStart, rowIdx, value   the column file as permuteInactiveRows left it
 *                       (every entry of a column's area counts, active or not)
 *   colStatus, rowStatus  n and m: presolve's status array (colStatus =
 *                       status, rowStatus = status + n) with the solver's
 *                       basis written over the active items, 1 basic and 0
 *                       nonbasic (a column permuteInactiveRows took out: 0).
 *                       The codes of the removed items must stay: they are
 *                       the records postsolve reads. Work on a copy of
 *                       status to postsolve again.
 *   boundCode           n, as presolveDriver left it
 *   colUp, colLo        presolve's up and lo (their column halves: up, lo)
 *   rowUp, rowLo        their row halves: up + n, lo + n
 *   rowRhs              m: starts as a copy of the rowShift array presolveDriver
 *                       returned; work
 *   obj                 n: presolve's obj
 *   xVal                n+m: on entry the solver's value of each active column
 *                       (and of each column taken out by permuteInactiveRows);
 *                       on return every column's and every row's value
 *   yVal                m: on entry the dual value of each active row; on
 *                       return every row's
 *   dVal                n: on entry the reduced cost of each active column; on
 *                       return every column's
 *   basisFlag           n+m, out: 1 basic, 0 nonbasic, for every item (an
 *                       active item's flag is its status as passed)
 *   elimPos             n+m ints, work
 *   rowAct              m doubles, work
 *   scale               n+m: presolve's scale
 *   scaleOn             1 when presolveDriver ran with scaleSwitch >= 1, else 0:
 *                       the records of removals made before the scaling run
 *                       are then read against the factors of the items still
 *                       in the problem (with every factor 1.0 both give the
 *                       same result)
 *   elimList, elimCount as presolveDriver left them
 *   work                n+m doubles, work
 *
 * ts_pstsol has no result code. With a null params it does nothing; with
 * params->numRows or numCols negative, a null array of at least one entry by
 * the sizes above (elimList has elimCount entries; rowIdx and value may be
 * null when the column file is empty), a colStart that is not 1 <=
 * colStart[1] <= ... <= colStart[n+1], or a row number outside 1..m in the
 * column file, it sends one message line ("Invalid argument: ...") and
 * writes nothing else.
 *
 * Values in and out are in the scaled units of each item (scaling divides
 * entry a_ij by scale[j]*scale[n+i]): in original units a column value is
 * xVal[j]/scale[j] and its reduced cost dVal[j]*scale[j]; a row value is
 * xVal[n+i]*|scale[n+i]| and its dual yVal[i]/|scale[n+i]|. Sign convention
 * (minimisation): d = c - A^T y, y_i >= 0 for a row at its lower bound, <= 0
 * at its upper one. Row values: a row that was never removed gets
 * sum_j a_ij x_j - rowShift[i] + lo[n+i] (its own finite lower bound added
 * back), a removed row sum_j a_ij x_j - rowShift[i]; recompute activities from
 * the original matrix where they are needed. The bound and cost slots that
 * removals used as records get bounds and costs back, and rowRhs is changed:
 * keep copies of lo, up, obj and rowShift to postsolve a second time.
 * Active items keep the solver's values, duals and basis, except where a
 * doubleton row freed a column by moving its bounds onto the other column:
 * when the solver holds that other column at such a bound, the row's dual
 * takes its reduced cost and the two trade their basis positions.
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
