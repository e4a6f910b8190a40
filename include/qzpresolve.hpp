// qzpresolve -- presolve and postsolve for linear programs: the C++ API.
//
// This is the easy way to use the library. It owns every array the C
// interface (qzpresolve.h) needs, sizes it, validates the caller's LP, and
// reads the reduced problem off the library's arrays and the full solution
// off postsolve. Everything here is 0-based and infinite bounds are IEEE
// infinities. The library itself minimises; a maximisation is presolved as
// the minimisation of the negated costs and handed back in its own sense. It
// needs C++17 or later (the CMake target qzpresolve::cpp asks for it) and
// links the library qzpresolve_cpp, which brings the C library along.
//
//   qz::Presolver presolver;                       // default options
//   qz::Outcome outcome = presolver.presolve(lp);  // throws on a malformed LP
//   if (outcome == qz::Outcome::reduced) {
//     const qz::LP& small = presolver.reduced();
//     qz::ReducedSolution s = ...solve small, with its basis...;
//     qz::Solution full = presolver.postsolve(s);
//   }
//
// Conventions of every solution below, in the LP's own sense:
//   - reduced costs d = c - A^T y with the LP's own costs c, and y_i the rate
//     at which the optimal objective changes with row i's active bound;
//   - in a minimisation, at an optimum: d_j >= 0 for a column at its lower
//     bound, d_j <= 0 at its upper bound; y_i >= 0 for a row at its lower
//     bound, y_i <= 0 at its upper bound;
//   - in a maximisation every one of these signs is the other way round:
//     d_j <= 0 at a lower bound, d_j >= 0 at an upper bound, y_i <= 0 for a
//     row at its lower bound, y_i >= 0 at its upper bound (as CLP and most
//     solvers report a maximisation);
//   - d_j = 0 for a basic column or one between its bounds, y_i = 0 for a
//     basic row, in either sense;
//   - a row's value is its activity sum_j a_ij x_j, and its status refers to
//     that activity and the row's bounds (atLower: activity = rowLower).
#ifndef QZPRESOLVE_HPP
#define QZPRESOLVE_HPP

#if __cplusplus < 201703L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#error "qzpresolve.hpp needs C++17 or later"
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(QZPRESOLVE_CPP_BUILDING_LIBRARY)
#define QZ_CPP_API __attribute__((visibility("default")))
#else
#define QZ_CPP_API
#endif

namespace qz {

// Whether an LP's objective is minimised or maximised.
enum class Sense : int { minimise = 0, maximise = 1 };

// A linear program: minimise (or, with Sense::maximise, maximise)
// objOffset + cost^T x subject to
//   rowLower <= A x <= rowUpper,  colLower <= x <= colUpper,
// x_j integer where integer[j] != 0 (the library only uses this to round
// bounds; it solves nothing). Bounds derived for an integer column are rounded
// inward, a cut that keeps every integer point: the postsolved duals are then
// those of the LP with the rounded bounds and need not be dual feasible for
// the relaxation as given; leave integer empty to presolve the relaxation.
//
// A is stored by columns: column j holds the entries colStart[j] ..
// colStart[j+1]-1 of rowIndex and value. Row indices within a column may come
// in any order but not twice. Infinite bounds are +-infinity; a finite bound of
// magnitude 9e29 or more counts as infinite too and comes back as infinity.
// Entries and costs are finite and below 9e29 in magnitude; a lower bound of
// 9e29 or more and an upper bound of -9e29 or less are refused, as a lower
// bound of +infinity and an upper bound of -infinity are.
struct LP {
  int numRows = 0;
  int numCols = 0;
  std::vector<int> colStart;     // numCols + 1 entries, colStart[0] = 0
  std::vector<int> rowIndex;     // colStart[numCols] entries, each in 0..numRows-1
  std::vector<double> value;     // colStart[numCols] entries
  std::vector<double> cost;      // numCols
  std::vector<double> colLower;  // numCols
  std::vector<double> colUpper;  // numCols
  std::vector<double> rowLower;  // numRows
  std::vector<double> rowUpper;  // numRows
  std::vector<char> integer;     // empty (no integer column) or numCols flags
  double objOffset = 0.0;
  Sense sense = Sense::minimise;
};

// What presolve does with the column bounds it derives from the rows.
enum class BoundMode : int {
  keep = 0,     // columns keep their own bounds; a reduction that would only
                // tighten them is not made (such a singleton row stays)
  tighten = 1,  // a singleton row leaves and the bounds it implies stay on
                // its column; bounds propagated through longer rows are given
                // back, so that the postsolved duals are exact
  relax = 2,    // as tighten, and bounds the rows imply anyway are dropped
                // (the columns get free); once one is dropped presolve no
                // longer proves an objective unbounded (an infeasible LP may
                // have needed the bound for a feasible dual), the solver does.
                // A bound derived for an integer column and rounded inward
                // past what the rows imply stays on it, as a cut: the bounds
                // dropped through it hold only while it does
};

struct Options {
  // Enabled reductions, the bit values QZ_PROC_* of qzpresolve.h: by default
  // the C library's set (QZ_PROC_DEFAULT, 383), doubleton rows (128),
  // dependent rows (512), nonzero cancellation (1024), rows whose dual the
  // dual check pins (4096), dominated parallel columns (8192), redundant rows
  // under implied bounds (16384) and slack column singletons (32768): 63487,
  // the strongest set measured that does not make the whole solve slower.
  int procedureMask = 383 | 128 | 512 | 1024 | 4096 | 8192 | 16384 | 32768;
  BoundMode boundMode = BoundMode::keep;
  // Scale the reduced problem (the default). The reduced LP is then handed
  // out in scaled units (column j's values times s_j, row i's duals times
  // r_i, with the factors presolve chose) and postsolve expects a solution of
  // that LP; its results are always in the units of the original LP.
  bool scaling = true;
  // Verbosity of the library's few conditional messages: the aggregator's
  // compactions from 8, its files that cannot grow from 4 and 5, the row
  // activity check's recount from 4.
  int messageLevel = 0;
  // The room of the library's matrix arrays, in entries: matrixRoom for
  // value and rowIdx (rowIdxCap), rowFileRoom for colIdx (colIdxCap). 0 (the
  // default) gives the workspace described below; a caller that wants to see
  // presolve with less room (as a C caller may give it) names it here. Less
  // room than a pass needs skips that pass (qzpresolve.h, Capacities) or ends
  // in Outcome::outOfRoom; matrixRoom below the LP's nonzeros, or a negative
  // room, is refused. The saved state keeps the arrays as sized.
  int matrixRoom = 0;
  int rowFileRoom = 0;
  // Receives each message line of the library (no line terminator). Called on
  // the thread that runs presolve, only while presolve runs. An exception it
  // throws stops further messages and is rethrown by presolve once the library
  // call has returned. Empty: silent.
  std::function<void(std::string_view)> log;
};

enum class Outcome {
  none,        // presolve has not run (or was interrupted by an exception)
  reduced,     // reduced() is the problem to solve; postsolve maps its solution back
  empty,       // nothing is left: postsolve with an empty ReducedSolution
  infeasible,  // presolve proved the LP primal infeasible
  // Presolve proved the dual infeasible: a column whose cost improves without
  // limit along a direction the rows allow. The LP is infeasible or
  // unbounded; which one presolve does not know (x - z >= 0, y + z <= -1 over
  // x, y, z >= 0 with cost -x has both an improving ray and no feasible
  // point). A solver of the original LP, or a feasibility run, settles it.
  dualInfeasible,
  // The earlier name of dualInfeasible, the same value, kept so that
  // existing callers compile: it never meant that a feasible point exists.
  unbounded = dualInfeasible,
  outOfRoom,   // the library ran out of workspace; nothing to postsolve (reason())
};

// "reduced", "empty", "infeasible", "infeasible or unbounded"
// (dualInfeasible), "out of room", "none".
QZ_CPP_API const char* toString(Outcome outcome);

enum class BasisStatus : std::uint8_t {
  basic,
  atLower,     // nonbasic at its lower bound (also a fixed item whose dual is >= 0 in a
               // minimisation, <= 0 in a maximisation)
  atUpper,     // nonbasic at its upper bound (also a fixed item whose dual is < 0 in a
               // minimisation, > 0 in a maximisation)
  superbasic,  // nonbasic away from its bounds: a free item, or one between them
};

// A solution of the reduced LP, as a simplex solver gives it, in the reduced
// LP's sense (the conventions above). Only whether an item is basic or not is
// read from the statuses. A solution without a basis (an interior-point one,
// or a file of values and duals only) leaves colStatus and rowStatus both
// empty: postsolve then maps the values and duals with the rows' slacks
// standing in for a basis, and the full Solution's statuses come back empty
// (the basis is not known). Its duals are those of the reduced solution
// carried back; for a solution that is no vertex they need not satisfy the
// sign conditions item by item.
struct ReducedSolution {
  std::vector<double> x;            // reduced().numCols
  std::vector<double> rowDual;      // reduced().numRows
  std::vector<double> reducedCost;  // reduced().numCols
  std::vector<BasisStatus> colStatus;  // reduced().numCols
  std::vector<BasisStatus> rowStatus;  // reduced().numRows
};

// The full solution, in the original LP's units, for every original column
// and row. Exactly numRows items are basic when the reduced solution had a
// basis; without one colStatus and rowStatus are empty (unless nothing was
// left to solve: an empty reduced LP has its basis). The nonbasic statuses are
// derived from the values and the original bounds (an item within 1e-9
// relative of a bound is at it).
struct Solution {
  std::vector<double> x;            // numCols
  std::vector<double> rowActivity;  // numRows: sum_j a_ij x_j over the original A
  std::vector<double> rowDual;      // numRows
  std::vector<double> reducedCost;  // numCols
  std::vector<BasisStatus> colStatus;
  std::vector<BasisStatus> rowStatus;
  double objective = 0.0;  // objOffset + cost^T x over the original LP, in its sense
};

// How a Presolver drives the C interface (the contract of qzpresolve.h, as a
// C caller must follow it too):
//   - Workspace, from the mask (n columns, m rows, nnz the LP's nonzeros).
//     Without the aggregator's bits (256, 512, 1024) the stored entries never
//     grow: value and rowIdx get 2*nnz + 1 entries and colIdx 3*nnz, the
//     room of a presolve pass's row file and of its position maps, which
//     also holds the scaling run's 2*nnz. With any of them, value and rowIdx
//     get 6*nnz + 2*(n+m) + 64 entries and colIdx 3*nnz + (n+m) + 64. A
//     presolve pass needs 2*S + 1 and S (S the stored entries, nnz at
//     first), and with 3*S of colIdx it removes entries without searching;
//     an aggregator pass 3*S and 2*S, and the second one runs on the stored
//     entries the first one left (its copies of the eliminated columns and
//     pivot rows, and its fill), so the room is about twice that of one
//     pass, plus a free tail over rows and columns for the storage layer's
//     compactions. With it every presolve and aggregator pass runs on every
//     Netlib model; an LP whose fill takes more gets the library's messages
//     (qzpresolve.h, Capacities): a skipped pass costs only reductions, a
//     pass that runs out of room inside ends in Outcome::outOfRoom.
//     Options::matrixRoom and rowFileRoom replace the two sizes. Every
//     work array has the length the header lists (w14 max(n, m), w21 m). The
//     matrix areas, the work arrays, rowEq, mergedUp, mergedLo, colBeg and
//     colEnd are not filled: the library writes each entry before it reads
//     it.
//   - Bounds: +-infinity become +-1e30, the infinity handed to the driver;
//     bounds at or beyond 9e29 come back as +-infinity.
//   - Sense: the library minimises. A maximisation goes in with its costs
//     negated; the reduced LP's costs and offset, and the duals and reduced
//     costs of every solution, are negated on the way in and out, so that the
//     caller only ever sees the LP's own sense.
//   - permuteInactiveRows runs with the library's zero (1e-35) as drop
//     tolerance, so no real coefficient is lost, and infBound 9e29. The
//     reduced LP is read off its output: the first colCount[j] entries of each
//     active column, rows renumbered by rowPerm, row bounds lo + rowShift.
//   - Before ts_pstsol: the solver's values, duals and reduced costs go into
//     the active items, and its basis into their status (1 basic, 0 not), in
//     a copy of presolve's status array whose removed items keep their codes;
//     rowRhs starts as a copy of the rowShift array the driver returned; a
//     column permuteInactiveRows took out (QZ_STATUS_EMPTY_COLUMN) gets the
//     value of the bound its cost favours (zero cost: its finite bound nearer
//     to 0, the lower one on a tie, 0 when it is free), its cost as reduced
//     cost and status 0. Its cost times that value is part of the reduced
//     LP's objOffset.
//   - With nonzero cancellation (bit 1024) the library's records of it follow
//     the column file (qzpresolve.h, Capacities); the Presolver keeps rowIdx
//     and value whole from presolve to postsolve, so they are there.
//   - ts_pstsol restores the records in lo, up and obj in place; the
//     Presolver hands it copies so that postsolve can be repeated.
//   - After ts_pstsol, in original units: x_j = xVal[j] / scale[j],
//     d_j = dVal[j] * scale[j], y_i = yVal[i] / |scale[n+i]|. Row values are
//     recomputed as activities on the original matrix instead of using
//     ts_pstsol's row values (which are shifted: sum a x - rowShift + lo for
//     a row never removed). basisFlag 1 is basic; the nonbasic side is
//     derived from the value, the original bounds and the dual.
//   - With nonzero cancellation, a row that comes back basic with a dual (its
//     share of the duals of the rows it was added into) leaves the basis in
//     one degenerate dual simplex step on the original LP, so that the basis
//     is optimal for the duals (the README says how).
//   - Options::scaling is handed over as scaleSwitch and, as presolve ran
//     (options set later wait for the next presolve), as ts_pstsol's
//     scaleOn (1 or 0).
//
// Presolves one LP and maps solutions of its reduced LP back.
//
// presolve() validates the LP and throws std::invalid_argument naming the
// first fault and where it is ("column 3: row index 7 out of range 0..4").
// Bounds with lower > upper are no fault of the input: the library reports
// them as Outcome::infeasible. The presolver keeps a copy of the LP and the
// library's records until the next presolve() or its destruction. A
// moved-from Presolver may only be assigned to or destroyed.
class QZ_CPP_API Presolver {
 public:
  explicit Presolver(Options options = {});
  ~Presolver();
  Presolver(Presolver&&) noexcept;
  Presolver& operator=(Presolver&&) noexcept;
  Presolver(const Presolver&) = delete;
  Presolver& operator=(const Presolver&) = delete;

  const Options& options() const;
  // The options of the next presolve(); postsolve() keeps reading the
  // records the way the last presolve() made them.
  void setOptions(Options options);

  Outcome presolve(const LP& lp);
  Outcome outcome() const;
  // Why presolve stopped, for Outcome::outOfRoom: the library's message that
  // names what ran out ("Ran out of REAL memory", "NOT ENOUGH MEMORY DETECTED
  // IN SUBROUTINE RCOMPRESS", ..., qzpresolve.h, Capacities), whatever
  // Options::messageLevel and Options::log are. Empty for every other outcome.
  const std::string& reason() const;

  // After Outcome::infeasible or Outcome::unbounded: the column or row of the
  // original LP (0-based) at which presolve proved it, the item the library
  // marks with status 3. Empty when it marked none, and for other outcomes.
  struct FaultItem {
    bool isRow = false;
    int index = -1;
  };
  std::optional<FaultItem> faultItem() const;

  // The reduced LP (valid for Outcome::reduced and Outcome::empty): only the
  // rows and columns still in the problem, in their original order, with row
  // bounds absolute (lower <= A x <= upper), the removed columns' contribution
  // in objOffset (which includes the original offset), in the original LP's
  // sense, and in scaled units when scaling ran.
  const LP& reduced() const;
  // The LP of the last presolve() (or of the restored state), as given.
  const LP& original() const;
  // Original index of each reduced row and column.
  const std::vector<int>& originalRows() const;
  const std::vector<int>& originalCols() const;

  // Maps a solution of reduced() back to the original LP. Throws
  // std::logic_error when there is nothing to postsolve (outcome not reduced
  // or empty), std::invalid_argument when a vector has the wrong size or a
  // value is not finite. Can be called any number of times.
  Solution postsolve(const ReducedSolution& solution) const;

  // Saving and restoring the postsolve state, so that postsolve can run in
  // another process, later, after the reduced LP was solved elsewhere.
  //
  // saveState() returns everything postsolve() needs as bytes (the original
  // LP, the reduced LP and its index maps, the options without the log sink,
  // the parameter block and every record array the library left). Throws
  // std::logic_error when the outcome is not reduced or empty.
  //
  // restoreState() replaces this presolver's state with a saved one; the
  // options come from the saved state, except the log sink, which stays the
  // one this presolver has. Afterwards outcome(), reduced(), originalRows(),
  // originalCols() and postsolve() are those of the presolver that saved it.
  // Everything is checked before use; a truncated, corrupted or foreign
  // state, one of another format version or library version, or one whose
  // arrays do not fit together throws std::invalid_argument naming the first
  // fault ("saved state: checksum mismatch (the state is corrupted)"), and
  // the presolver is left as it was.
  //
  // Format version 1; integers and doubles little-endian (IEEE 754), and a
  // big-endian machine neither saves nor restores (std::logic_error):
  //   8 bytes  the magic word "QZSTATE1"
  //   u32      format version (1)
  //   u32      number of fields F
  //   u64      length B of the fields in bytes
  //   B bytes  F fields, each:
  //              u8 length L of the name, L bytes of the name (ASCII),
  //              u8 type: 1 int32, 2 float64, 3 bytes,
  //              u64 count N of elements, N elements of the type
  //   u64      FNV-1a 64-bit hash of every byte before it
  // Every field is a whole array (a scalar is an array of one). The names are
  // the members of the presolver's state: "library" (the library version
  // text), "options", "outcome", "sign", "n", "m", "elimCount", the record
  // arrays ("lo", "up", "scale", "status", "elimList", "obj", "rowShift",
  // "boundCode", "colStart", "rowIdx", "value"), "params" (the bytes of
  // PresolveParams before msgBuffer), "originalRows", "originalCols", and the
  // two LPs, each as fields "original.<member>" and "reduced.<member>". A
  // reader takes a state with exactly the fields of its own version and
  // refuses any other.
  std::string saveState() const;
  void restoreState(std::string_view saved);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qz

#endif  // QZPRESOLVE_HPP
