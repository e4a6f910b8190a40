// Small LPs for the tests, turned into every caller array of presolveDriver.
//
//   qztest::Lp lp({{1, 2, 0},        // row 1:  x1 + 2 x2
//                  {0, 3, 0}});      // row 2:  3 x2
//   lp.row(1, 2, 6).row(2, -qztest::kInf, 4).col(1, 0, 10).cost(3, -1.5).integer(2);
//   qztest::Workspace ws(lp);
//   ws.runDriver({.procMask = QZ_PROC_ROWSNG, .boundMode = 1});
//   EXPECT_EQ(ws.rowStatus(2), -15);   // row 2 became x2 <= 1 (x2 is integer)
//   EXPECT_EQ(ws.up(2), 1.0);
//   EXPECT_EQ(ws.messages()[1], "Process: presolv");
//
// Everything is 1-based like the library: columns 1..n, rows 1..m, items
// 1..n+m (row i is item n+i). An Lp reads
//     rowLo[i] <= sum_j a_ij x_j - shift[i] <= rowUp[i],   colLo[j] <= x_j <= colUp[j],
//     minimise sum_j cost[j] x_j (+ objConst).
// Defaults: columns [0, kInf], rows free (-kInf, kInf), costs, shifts, flags
// and objConst 0.
//
// A Workspace owns one copy of every array the driver takes, each with guard
// regions on both sides (GuardedArray). Capacities leave room to spare unless
// a test sets them (Room). Arrays the caller does not fill are preset with
// junk (kJunkInt, kJunkDouble), so a routine that reads before it writes
// shows up; colBeg and colEnd are among them, since the driver lays out the
// active parts itself. After each driver call every guard is checked and a damaged one is
// a test failure naming the array. Message lines of the workspace's parameter
// block are captured (messages()).
//
// The arrays are public members named like the driver's arguments, so other
// helpers (postsolve, the inactive-row permutation, the C++ API) can hand them
// on; the accessors below read them the way the tests think about them.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/model.hpp"
#include "guarded_array.hpp"
#include "messages.hpp"
#include "qzpresolve.h"

namespace qztest {

inline constexpr double kInf = 1e30;
inline constexpr int kJunkInt = 999;
inline constexpr double kJunkDouble = 987654.321;

class Lp {
 public:
  // One stored entry: the row (or, read from the row file, the column) and the value.
  struct Entry {
    int row;
    double value;
    bool operator==(const Entry&) const = default;
  };

  // An m x n problem without entries; add them with entry().
  Lp(int m, int n);
  // Dense rows of coefficients, 0 meaning no entry; n is the length of the
  // longest row. Each column's storage area lists its entries by row.
  Lp(std::initializer_list<std::initializer_list<double>> rows);

  int m() const { return m_; }
  int n() const { return n_; }
  int nnz() const;

  // Appends the entry (i, a) to the end of column j's storage area; a may be
  // 0 or negligible, which stores an entry that is never active.
  Lp& entry(int i, int j, double a);
  Lp& col(int j, double lo, double up);
  Lp& row(int i, double lo, double up);
  Lp& cost(int j, double c);
  Lp& shift(int i, double s);
  // colType word of column j: bit value 2 marks an integer column, bit value 1
  // keeps the column out of the dual checks and substitutions.
  Lp& colType(int j, int word);
  Lp& integer(int j) { return colType(j, 2); }
  // colType word of row item n+i (read only by the dual check).
  Lp& rowWord(int i, int word);
  Lp& objConst(double c);

  const std::vector<Entry>& column(int j) const { return columns_.at(j - 1); }
  double colLo(int j) const { return colLo_.at(j - 1); }
  double colUp(int j) const { return colUp_.at(j - 1); }
  double rowLo(int i) const { return rowLo_.at(i - 1); }
  double rowUp(int i) const { return rowUp_.at(i - 1); }
  double cost(int j) const { return cost_.at(j - 1); }
  double shift(int i) const { return shift_.at(i - 1); }
  int colType(int j) const { return colType_.at(j - 1); }
  int rowWord(int i) const { return rowWord_.at(i - 1); }
  double objConst() const { return objConst_; }

 private:
  void checkColumn(int j) const;
  void checkRow(int i) const;

  int m_ = 0;
  int n_ = 0;
  std::vector<std::vector<Entry>> columns_;
  std::vector<double> colLo_, colUp_, rowLo_, rowUp_, cost_, shift_;
  std::vector<int> colType_, rowWord_;
  double objConst_ = 0.0;
};

// Capacities of rowIdx/value (rowIdxCap) and colIdx (colIdxCap). Unset means
// room to spare: 3*nnz + 16 and 2*nnz + 16, enough for a pass (2*nnz + 1 and
// nnz) and for the aggregator's copies. The arrays are allocated with exactly
// these capacities, so a write beyond one hits its guard.
struct Room {
  std::optional<int> rowIdxCap;
  std::optional<int> colIdxCap;
};

// The driver's arguments 45 to 49. Scaling is off unless asked for, so tests
// of the reductions see the problem in the units they wrote.
struct RunOptions {
  int procMask = QZ_PROC_DEFAULT;
  int boundMode = 0;
  int scaleSwitch = 0;
  double infinity = kInf;
  bool nullParams = false;  // hand the driver a null parameter block
  // Hand the driver a null pointer for this argument (its number, 3 to 44, in
  // the driver's argument list); 0: none.
  int nullArgument = 0;
  // Hand the driver these sizes instead of the LP's (the arrays keep theirs).
  std::optional<int> rows = {};
  std::optional<int> columns = {};
};

// The internal views over a workspace's arrays, built the way the driver
// builds them, for tests that call the pass or a procedure directly.
struct Contexts {
  qz::detail::Model md;
  qz::detail::Activity act;
  qz::detail::PassState ps;
};

class Workspace {
 public:
  explicit Workspace(const Lp& lp, Room room = {});
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Runs presolveDriver on the arrays; checks every guard afterwards.
  void runDriver(const RunOptions& options = {});
  // Applies the settings the driver derives from its arguments (defaults,
  // infinity, bound mode, mask, scaling switch, dimensions and nonzero count)
  // to the parameter block, without touching any array. For direct calls.
  void applySettings(const RunOptions& options = {});
  // Views for direct calls of the internal routines; the row values start
  // behind the nnzAtStart() column values.
  Contexts contexts();
  // The state in which a presolve pass hands over to its procedures, for
  // direct calls of a procedure: the settings applied, every item active
  // (status 0), scale 1, boundCode 0, elimCount and resultCode 0 (the
  // driver's start, without its removal of fixed columns and free rows), then
  // one pass that runs no procedure, so that the row file and the activities
  // are built and the worklists are empty with every stamp at -1. The
  // returned PassState carries options.procMask, no candidates (every
  // candMark -1) and stage 0.
  Contexts passReady(const RunOptions& options = {});
  // Whether every guard of every array is intact; names the first damaged one.
  bool guardsIntact(std::string* damaged = nullptr) const;
  // The bytes of every array and of the scalars the driver may write, except
  // elimCount and resultCode: equal snapshots mean nothing else was written.
  std::vector<unsigned char> snapshot() const;

  int m() const { return m_; }
  int n() const { return n_; }
  int nnzAtStart() const { return nnzAtStart_; }

  PresolveParams& params() { return params_; }
  // Fills every byte of the parameter block with byte, as a caller that never
  // initialised it would leave it; the capturing callback stays installed.
  void scrambleParams(unsigned char byte);
  const MessageCapture& capture() const { return capture_; }
  const std::vector<std::string>& messages() const { return capture_.lines(); }
  void clearMessages() { capture_.clear(); }

  // Row-side readings of the item arrays, 1-based (row i is item n+i).
  int rowStatus(int i) const { return status(n_ + i); }
  double rowLo(int i) const { return lo(n_ + i); }
  double rowUp(int i) const { return up(n_ + i); }
  int rowBeg(int i) const { return colBeg(n_ + i); }
  int rowEnd(int i) const { return colEnd(n_ + i); }
  int rowTouched(int i) const { return colTouched(n_ + i); }
  // rowVal[p] of the row file built by the last pass.
  double rowVal(int p) const { return value(nnzAtStart_ + 1 + p); }
  // The row activities the last pass left in the work arrays (rows part).
  int minInf(int i) const;
  int maxInf(int i) const;
  double minAct(int i) const { return work12(n_ + i); }
  double maxAct(int i) const { return work13(n_ + i); }

  // elimList[1..elimCount] (element 0 is entry 1).
  std::vector<int> eliminated() const;
  // The active part colBeg[j]..colEnd[j] of column j as (row, value), in storage order.
  std::vector<Lp::Entry> activeColumn(int j) const;
  // The rest of column j's storage area, behind its active part, in storage
  // order (for an active column; a removed column's colBeg/colEnd are 0).
  std::vector<Lp::Entry> inactiveColumn(int j) const;
  // The active part of row i in the row file as (column, value), in storage order.
  std::vector<Lp::Entry> activeRow(int i) const;

  // The caller's arrays, named like the driver's arguments (work arrays by
  // their argument number), read and written 1-based: ws.status(k), ws.lo(j).
  GuardedArray<double> obj, rowShift, lo, up;
  GuardedArray<double> work10, work11, work12, work13;
  GuardedArray<int> work14;
  GuardedArray<double> work15, mergedUp, work17, mergedLo, work19, work20, work21;
  GuardedArray<double> runScale, scale, value;
  GuardedArray<int> boundCode, rowEq, colStart, colBeg, colEnd, status, candList, candMark;
  GuardedArray<int> activeCols, colTouched, work35, elimList, colType, colCount;
  GuardedArray<int> rowIdx, colIdx;
  int rowIdxCap = 0;
  int colIdxCap = 0;
  // The scalars the driver reads and writes through pointers.
  int nnz = 0;
  int elimCount = kJunkInt;
  int resultCode = kJunkInt;
  double objConst = 0.0;
  int rowsRemoved = kJunkInt;

 private:
  int m_;
  int n_;
  int nnzAtStart_;
  PresolveParams params_;
  MessageCapture capture_;
};

std::ostream& operator<<(std::ostream& out, const Lp::Entry& e);

// The blank line and the five report lines the driver ends with.
std::vector<std::string> reportLines(long rows, long columns, long freeColumns, long nonzeros,
                                     long largestColumn);

// Lines a followed by lines b (for writing whole expected message sequences).
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

}  // namespace qztest
