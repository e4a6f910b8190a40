// The caller's arrays grouped once: the problem, the row activities and the
// bookkeeping of a presolve pass. Every procedure works through these views.
#pragma once

#include "common/vec1.hpp"
#include "qzpresolve.h"

namespace qz::detail {

// One storage of the matrix seen from its own items: the entries of item k
// are positions beg[k]..end[k] of idx/val. A presolve pass with the room for
// it also keeps, for each entry, its position in the opposite file (cross),
// so that an entry leaves the opposite item without a search; cross is null
// where no such map is kept.
struct FileView {
  Vec1<int> idx;
  Vec1<double> val;
  Vec1<int> beg;
  Vec1<int> end;
  Vec1<int> cross = {};
};

struct Model {
  int n = 0;
  int m = 0;
  Vec1<int> colStart;          // n+1 entries: the storage areas of the columns
  Vec1<int> colBeg, colEnd;    // over items: active parts of columns, then rows
  Vec1<int> rowBeg, rowEnd;    // colBeg/colEnd from item n+1 on
  Vec1<int> rowIdx;            // column file: row of each entry
  Vec1<double> colVal;         // column file: value of each entry
  Vec1<int> colIdx;            // row file: column of each entry
  Vec1<double> rowVal;         // row file: value of each entry (behind colVal)
  Vec1<double> lo, up;         // over items
  Vec1<double> rowLo, rowUp;   // lo/up from item n+1 on
  Vec1<double> rowShift;       // over rows
  Vec1<double> obj;            // over columns
  double* objConst = nullptr;
  Vec1<int> status;            // over items
  Vec1<int> rowStatus;         // status from item n+1 on
  Vec1<const int> colType;     // over items
  Vec1<double> scale;          // over items
  Vec1<int> boundCode;         // over columns
  Vec1<int> elimList;          // capacity n+m
  int* elimCount = nullptr;
  // The position maps of a presolve pass, null when the arrays have no room
  // for them: rowPosOf[p] is the row-file position of column-file entry p,
  // colPosOf[q] the column-file position of row-file entry q. The pass that
  // builds the row file sets them up; entries that move keep them in step.
  Vec1<int> rowPosOf, colPosOf;

  FileView columnFile() const { return {rowIdx, colVal, colBeg, colEnd, rowPosOf}; }
  FileView rowFile() const { return {colIdx, rowVal, rowBeg, rowEnd, colPosOf}; }
  bool columnActive(int j) const { return status[j] >= -1; }
  bool rowActive(int i) const { return rowStatus[i] >= -1; }
};

// Range of the row sums over the column bounds (or, for the dual check, the
// same shape over the dual bounds). The counters live in double work arrays.
struct Activity {
  IntSlots minInf, maxInf;
  Vec1<double> minAct, maxAct;
};

// The worklists, candidates and stamps of one presolve pass.
struct PassState {
  Vec1<int> candList, candMark;  // over items; rows' dual-check half from n+1
  int candCount = 0;
  int rowCandCount = 0;
  Vec1<int> activeCols, activeRows;  // activeRows is activeCols from entry n+1
  int activeColCount = 0;
  int activeRowCount = 0;
  Vec1<int> colTouched, rowTouched;  // change stamps; rowTouched from entry n+1
  int stage = 0;
  int collections = 0;
  // Columns with entries in other rows that the doubleton rows of the last
  // pass left free for the substitution to take out.
  int freedForSubstitution = 0;
  // Whether an aggregator pass with the substitution follows this pass, with
  // the room it needs (set by the driver before each pass).
  bool substitutionFollows = false;
  double tinyTol = 1e-15;
  int procMask = 0;
  int* resultCode = nullptr;
  // Work storage of the bound check, the dual check and duplicate columns.
  Vec1<double> savedLo, savedUp;
  IntSlots loTightCount, upTightCount;
  // Over columns, bound check: which bounds of an integer column the
  // propagation rounded past what the rows imply (bit 1 lower, bit 2 upper).
  // Such a bound holds at the integer points only, so in bound mode 2 it
  // stays on the column: other columns' bounds may have been dropped on the
  // strength of it.
  Vec1<int> roundedSides;
  Vec1<double> dualLo, dualUp;  // over rows: bounds on the dual values
  // The dual check's range of each column's dual row sum_i a_ij*y_i + z_j over
  // the dual bounds, in the shape of the row activities: maxInf/maxAct are
  // dualMaxInf/dualMaxSum, minInf/minAct dualMinInf/dualMinSum, over columns.
  Activity dualSums;
  Vec1<double> mergedLo, mergedUp;
  // Over columns: 1 for a column that carries merged duplicate columns, whose
  // bounds no procedure may change (set up with the row file of each pass).
  IntSlots mergeTarget;
  // Scratch of the duplicate searches: one value per column (duplicate rows)
  // and one per row (duplicate columns), over storage the dual check also uses.
  Vec1<double> columnValues, rowValues;
  // Over columns, redundant rows: the tightest bounds the rows imply on each
  // column (its own where no row implies a tighter one) and the row each came
  // from (0 for the column's own bound).
  Vec1<double> impliedLo, impliedUp;
  IntSlots impliedLoRow, impliedUpRow;
  // Set by duplicate columns once columnValues holds the hash chain of every
  // column that took part: dominated parallel columns, which come next and
  // take part with fewer columns whose active parts are unchanged, reuse them.
  bool columnChainsKept = false;
  // Whether the bound check has dropped bounds that rows imply (bound mode 2),
  // in this or an earlier pass of the presolve. A dropped bound restates its
  // rows for the points that meet them, which is all a feasible LP needs; an
  // LP without such points may have needed it for a feasible dual. From then
  // on an empty dual only says "infeasible or unbounded".
  bool boundsRelaxed = false;
  // Whether a procedure has found the dual infeasible since then and, unable
  // to tell which of the two it is, declared nothing.
  bool dualInfeasibleWithheld = false;
};

}  // namespace qz::detail
