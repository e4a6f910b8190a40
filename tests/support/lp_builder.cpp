/*
 * Builds small LPs for tests and turns them into the caller arrays of the C interface. An Lp
 * collects entries, bounds and costs by 1-based index; a Workspace copies it into guarded arrays,
 * packing the columns from entry 1 and placing row items behind the n column items. From there a
 * test either calls runDriver, or takes passReady's contexts and calls single passes on the same
 * arrays. The remaining methods read results back out of those arrays, so they show whatever the
 * last call left there.
 */
#include "lp_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "interface/params.hpp"
#include "presolve/pass.hpp"

namespace qztest {

// ---------------------------------------------------------------------------
// Lp

Lp::Lp(int m, int n)
    : m_(m),
      n_(n),
      columns_(static_cast<std::size_t>(n)),
      colLo_(static_cast<std::size_t>(n), 0.0),
      colUp_(static_cast<std::size_t>(n), kInf),
      rowLo_(static_cast<std::size_t>(m), -kInf),
      rowUp_(static_cast<std::size_t>(m), kInf),
      cost_(static_cast<std::size_t>(n), 0.0),
      shift_(static_cast<std::size_t>(m), 0.0),
      colType_(static_cast<std::size_t>(n), 0),
      rowWord_(static_cast<std::size_t>(m), 0) {
  if (m < 0 || n < 0) throw std::invalid_argument("negative dimension");
}

namespace {
// Rows may differ in length; the longest sets the column count, and no rows at all give 0.
int longest(std::initializer_list<std::initializer_list<double>> rows) {
  std::size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.size());
  return static_cast<int>(n);
}
}  // namespace

// Zeros of the dense form are not stored, and a short row counts as filled up with zeros: {{1, 0},
// {0, 2, 3}} becomes a 2 by 3 LP with three entries.
Lp::Lp(std::initializer_list<std::initializer_list<double>> rows)
    : Lp(static_cast<int>(rows.size()), longest(rows)) {
  int i = 0;
  for (const auto& r : rows) {
    ++i;
    int j = 0;
    for (double a : r) {
      ++j;
      if (a != 0.0) entry(i, j, a);
    }
  }
}

int Lp::nnz() const {
  int count = 0;
  for (const auto& c : columns_) count += static_cast<int>(c.size());
  return count;
}

// Indices are 1-based while the vectors are 0-based, so an unchecked 0 would reach element -1.
void Lp::checkColumn(int j) const {
  if (j < 1 || j > n_) throw std::out_of_range("column " + std::to_string(j));
}
void Lp::checkRow(int i) const {
  if (i < 1 || i > m_) throw std::out_of_range("row " + std::to_string(i));
}

// Appends without looking for an earlier entry of the same row, so a repeated position is stored
// twice, and a zero passed here is stored too. The order of the calls becomes the order within the
// column file. Both checks come before the write, so a bad index leaves the LP unchanged.
Lp& Lp::entry(int i, int j, double a) {
  checkRow(i);
  checkColumn(j);
  columns_[j - 1].push_back({i, a});
  return *this;
}
Lp& Lp::col(int j, double lo, double up) {
  checkColumn(j);
  colLo_[j - 1] = lo;
  colUp_[j - 1] = up;
  return *this;
}
Lp& Lp::row(int i, double lo, double up) {
  checkRow(i);
  rowLo_[i - 1] = lo;
  rowUp_[i - 1] = up;
  return *this;
}
Lp& Lp::cost(int j, double c) {
  checkColumn(j);
  cost_[j - 1] = c;
  return *this;
}
// Row bounds are relative to this shift: toCppLp adds it to each finite side, so bounds 0 and 4
// with shift 3 stand for an activity between 3 and 7.
Lp& Lp::shift(int i, double s) {
  checkRow(i);
  shift_[i - 1] = s;
  return *this;
}
// The word is passed on as it is; toCppLp reads bit 2 of it as the integer flag.
Lp& Lp::colType(int j, int word) {
  checkColumn(j);
  colType_[j - 1] = word;
  return *this;
}
Lp& Lp::rowWord(int i, int word) {
  checkRow(i);
  rowWord_[i - 1] = word;
  return *this;
}
Lp& Lp::objConst(double c) {
  objConst_ = c;
  return *this;
}

// ---------------------------------------------------------------------------
// Workspace

Workspace::Workspace(const Lp& lp, Room room)
    : m_(lp.m()), n_(lp.n()), nnzAtStart_(lp.nnz()) {
  const int n = n_;
  const int m = m_;
  const int items = n + m;
  const int nz = nnzAtStart_;
  // The default room exceeds what leastCapacities asks for under any mask: 10 entries give 46 and
  // 36, against 30 and 20 for an aggregator pass. The extra 16 also leaves space when the LP has
  // no entries.
  rowIdxCap = room.rowIdxCap.value_or(3 * nz + 16);
  colIdxCap = room.colIdxCap.value_or(2 * nz + 16);
  // Only the copy of the columns below is protected here; a test may still choose a capacity
  // smaller than the passes need.
  if (rowIdxCap < nz) throw std::invalid_argument("rowIdxCap below the stored entries");

  obj = GuardedArray<double>(n, 0.0);
  rowShift = GuardedArray<double>(m, 0.0);
  lo = GuardedArray<double>(items, 0.0);
  up = GuardedArray<double>(items, 0.0);
  // Work arrays start from the junk constants instead of zeros, so a pass that reads an entry it
  // has not written gets no zeroed memory to lean on.
  work10 = GuardedArray<double>(items, kJunkDouble);
  work11 = GuardedArray<double>(items, kJunkDouble);
  work12 = GuardedArray<double>(items, kJunkDouble);
  work13 = GuardedArray<double>(items, kJunkDouble);
  // work14 and work21 get the lengths qzpresolve.h lists, max(n, m) and m,
  // so that a role that outgrows them hits a guard.
  work14 = GuardedArray<int>(std::max(n, m), kJunkInt);
  work15 = GuardedArray<double>(items, kJunkDouble);
  mergedUp = GuardedArray<double>(n, kJunkDouble);
  work17 = GuardedArray<double>(items, kJunkDouble);
  mergedLo = GuardedArray<double>(n, kJunkDouble);
  work19 = GuardedArray<double>(m, kJunkDouble);
  work20 = GuardedArray<double>(m, kJunkDouble);
  work21 = GuardedArray<double>(m, kJunkDouble);
  runScale = GuardedArray<double>(items, kJunkDouble);
  scale = GuardedArray<double>(items, kJunkDouble);
  value = GuardedArray<double>(rowIdxCap, kJunkDouble);
  boundCode = GuardedArray<int>(n, kJunkInt);
  rowEq = GuardedArray<int>(m, kJunkInt);
  colStart = GuardedArray<int>(n + 1, 0);
  colBeg = GuardedArray<int>(items, kJunkInt);
  colEnd = GuardedArray<int>(items, kJunkInt);
  status = GuardedArray<int>(items, kJunkInt);
  candList = GuardedArray<int>(items, kJunkInt);
  candMark = GuardedArray<int>(items, kJunkInt);
  activeCols = GuardedArray<int>(items, kJunkInt);
  colTouched = GuardedArray<int>(items, kJunkInt);
  work35 = GuardedArray<int>(items, kJunkInt);
  elimList = GuardedArray<int>(items, kJunkInt);
  colType = GuardedArray<int>(items, 0);
  colCount = GuardedArray<int>(n, kJunkInt);
  rowIdx = GuardedArray<int>(rowIdxCap, kJunkInt);
  colIdx = GuardedArray<int>(colIdxCap, kJunkInt);

  int next = 1;
  for (int j = 1; j <= n; ++j) {
    // Columns of 2, 0 and 3 entries give the starts 1, 3, 3 and, after the loop, the closing 6; an
    // empty column shares its start with the next one.
    colStart(j) = next;
    for (const Lp::Entry& e : lp.column(j)) {
      rowIdx(next) = e.row;
      value(next) = e.value;
      ++next;
    }
    obj(j) = lp.cost(j);
    lo(j) = lp.colLo(j);
    up(j) = lp.colUp(j);
    colType(j) = lp.colType(j);
  }
  // The closing start gives the last column an end too, which inactiveColumn reads as colStart(j +
  // 1).
  colStart(n + 1) = next;
  for (int i = 1; i <= m; ++i) {
    rowShift(i) = lp.shift(i);
    // Row i is item n + i in every array of length n + m: with n = 3, the bounds of row 2 are
    // lo(5) and up(5).
    lo(n + i) = lp.rowLo(i);
    up(n + i) = lp.rowUp(i);
    colType(n + i) = lp.rowWord(i);
  }
  nnz = nz;
  objConst = lp.objConst();

  // The whole struct is filled before the capture is attached; the other way round, the fill would
  // wipe out anything attach had stored in it.
  std::memset(&params_, 0, sizeof params_);
  capture_.attach(params_);
}

void Workspace::runDriver(const RunOptions& o) {
  // Argument k, or a null pointer in its place.
  const auto arg = [&o](int k, auto* pointer) {
    // k is the position in the driver's argument list, counted from 1. Only positions wrapped in
    // arg can be made null, so 4 and 5, the capacities, are unaffected, and the parameter struct
    // has its own switch, nullParams.
    return o.nullArgument == k ? static_cast<decltype(pointer)>(nullptr) : pointer;
  };
  // Overridden dimensions reach the driver as given, while the arrays keep the sizes of the LP.
  presolveDriver(o.rows.value_or(m_), o.columns.value_or(n_), arg(3, &nnz), rowIdxCap, colIdxCap,
                 arg(6, obj.data()), arg(7, rowShift.data()), arg(8, lo.data()),
                 arg(9, up.data()), arg(10, work10.data()), arg(11, work11.data()),
                 arg(12, work12.data()), arg(13, work13.data()), arg(14, work14.data()),
                 arg(15, work15.data()), arg(16, mergedUp.data()), arg(17, work17.data()),
                 arg(18, mergedLo.data()), arg(19, work19.data()), arg(20, work20.data()),
                 arg(21, work21.data()), arg(22, runScale.data()), arg(23, scale.data()),
                 arg(24, value.data()), arg(25, boundCode.data()), arg(26, rowEq.data()),
                 arg(27, colStart.data()), arg(28, colBeg.data()), arg(29, colEnd.data()),
                 arg(30, status.data()), arg(31, candList.data()), arg(32, candMark.data()),
                 arg(33, activeCols.data()), arg(34, colTouched.data()), arg(35, work35.data()),
                 arg(36, elimList.data()), arg(37, colType.data()), arg(38, colCount.data()),
                 arg(39, rowIdx.data()), arg(40, colIdx.data()), arg(41, &elimCount),
                 arg(42, &resultCode), arg(43, &objConst), arg(44, &rowsRemoved), o.procMask,
                 o.boundMode, o.scaleSwitch, o.nullParams ? nullptr : &params_, o.infinity);
  std::string damaged;
  // The failure is not fatal, so the test goes on and can still check the result code and arrays.
  if (!guardsIntact(&damaged)) ADD_FAILURE() << "presolveDriver wrote outside " << damaged;
}

void Workspace::applySettings(const RunOptions& o) {
  PresolveParams& p = params_;
  // Defaults go in first, so that the values of this run replace them and not the reverse.
  qz::detail::setPresolveDefaults(p);
  p.infValue = o.infinity;
  p.boundMode = o.boundMode;
  p.procMask = o.procMask;
  // Bounds count as infinite somewhat below the infinity value itself: for 1e30 infBound is 9e29,
  // and in bound mode 1 boundRelaxCap is 9e28.
  p.infBound = 0.9 * o.infinity;
  if (o.boundMode == 1) p.boundRelaxCap = p.infBound / 10;
  if (o.scaleSwitch < 1) {
    p.scalePassOpt = 0;
    p.scaleMethodOpt = 0;
  }
  p.numRows = m_;
  p.numCols = n_;
  p.maxPasses = 4;
  p.numItems = n_ + m_;
  // Takes the current nnz, which a driver call may have changed, and not the count at
  // construction.
  p.numNonzeros = nnz;
  p.nonzerosIn = nnz;
}

void Workspace::scrambleParams(unsigned char byte) {
  std::memset(&params_, byte, sizeof params_);
  // The fill has overwritten every byte of the struct, so the capture must be attached again.
  capture_.attach(params_);
}

Contexts Workspace::contexts() {
  using qz::detail::IntSlots;
  using qz::detail::Vec1;
  // Only views are set up here and nothing is copied: writes through the contexts land in this
  // workspace, which has to outlive them.
  Contexts c;
  qz::detail::Model& md = c.md;
  const int n = n_;
  md.n = n;
  md.m = m_;
  md.colStart = Vec1<int>(colStart.data());
  md.colBeg = Vec1<int>(colBeg.data());
  md.colEnd = Vec1<int>(colEnd.data());
  md.rowBeg = md.colBeg.offset(n);
  md.rowEnd = md.colEnd.offset(n);
  md.rowIdx = Vec1<int>(rowIdx.data());
  md.colVal = Vec1<double>(value.data());
  md.colIdx = Vec1<int>(colIdx.data());
  // Row values share the array with the column values and start at value(nnzAtStart_ + 2). With 10
  // entries and the default room, row value 1 is value(12) and 35 places remain. The offset stays
  // fixed when nnz shrinks, so views taken at different times agree.
  md.rowVal = Vec1<double>(value.data() + nnzAtStart_ + 1);
  md.lo = Vec1<double>(lo.data());
  md.up = Vec1<double>(up.data());
  md.rowLo = md.lo.offset(n);
  md.rowUp = md.up.offset(n);
  md.rowShift = Vec1<double>(rowShift.data());
  md.obj = Vec1<double>(obj.data());
  md.objConst = &objConst;
  md.status = Vec1<int>(status.data());
  md.rowStatus = md.status.offset(n);
  md.colType = Vec1<const int>(colType.data());
  md.scale = Vec1<double>(scale.data());
  md.boundCode = Vec1<int>(boundCode.data());
  md.elimList = Vec1<int>(elimList.data());
  md.elimCount = &elimCount;

  // Row activities use the part of work10 to work13 behind entry n, leaving the first n entries to
  // the column roles below.
  c.act.minInf = IntSlots(work10.data()).offset(n);
  c.act.maxInf = IntSlots(work11.data()).offset(n);
  c.act.minAct = Vec1<double>(work12.data()).offset(n);
  c.act.maxAct = Vec1<double>(work13.data()).offset(n);

  qz::detail::PassState& ps = c.ps;
  ps.candList = Vec1<int>(candList.data());
  ps.candMark = Vec1<int>(candMark.data());
  ps.activeCols = Vec1<int>(activeCols.data());
  ps.activeRows = ps.activeCols.offset(n);
  ps.colTouched = Vec1<int>(colTouched.data());
  ps.rowTouched = ps.colTouched.offset(n);
  ps.resultCode = &resultCode;
  // Copied from params_, so applySettings has to come before this call for the mask to hold.
  ps.procMask = params_.procMask;
  // From here on several roles overlay one another: upTightCount, columnValues, dualSums.maxAct
  // and impliedUpRow all begin at work10(1), and dualLo and rowValues at work19(1). Filling one
  // destroys the others, so their contents are good only within the step that wrote them.
  ps.upTightCount = IntSlots(work10.data());
  ps.loTightCount = IntSlots(work11.data());
  ps.savedLo = Vec1<double>(work12.data());
  ps.savedUp = Vec1<double>(work13.data());
  ps.roundedSides = Vec1<int>(work14.data());
  ps.dualLo = Vec1<double>(work19.data());
  ps.dualUp = Vec1<double>(work20.data());
  ps.columnValues = Vec1<double>(work10.data());
  ps.rowValues = Vec1<double>(work19.data());
  ps.dualSums.maxAct = Vec1<double>(work10.data());
  ps.dualSums.minAct = Vec1<double>(work11.data());
  ps.dualSums.minInf = IntSlots(work12.data());
  ps.dualSums.maxInf = IntSlots(work13.data());
  ps.mergedLo = Vec1<double>(mergedLo.data());
  ps.mergedUp = Vec1<double>(mergedUp.data());
  ps.mergeTarget = IntSlots(work15.data());
  ps.impliedUpRow = IntSlots(work10.data());
  ps.impliedLoRow = IntSlots(work11.data());
  ps.impliedLo = Vec1<double>(work12.data());
  ps.impliedUp = Vec1<double>(work13.data());
  return c;
}

Contexts Workspace::passReady(const RunOptions& options) {
  applySettings(options);
  // Status 0 makes every column and row active, since the tests here treat anything from -1 up as
  // active, and scale 1 leaves the values unscaled.
  for (int k = 1; k <= n_ + m_; ++k) {
    status(k) = 0;
    scale(k) = 1.0;
  }
  for (int j = 1; j <= n_; ++j) boundCode(j) = 0;
  elimCount = 0;
  resultCode = 0;
  Contexts c = contexts();
  // This first pass runs with no procedure selected and serves to build the row file and
  // activities. params_.procMask already holds the requested mask; only the copy in the pass state
  // is held at 0 and then restored.
  c.ps.procMask = 0;
  qz::detail::presolvePass(params_, c.md, c.ps, c.act);
  c.ps.procMask = options.procMask;
  // Counts and marks are reset together; with the counts alone at 0, items would stay marked
  // although no list holds them.
  c.ps.candCount = 0;
  c.ps.rowCandCount = 0;
  for (int k = 1; k <= n_ + m_; ++k) candMark(k) = -1;
  c.ps.stage = 0;
  return c;
}

// Each guarded array of the workspace is listed once. A new one must be added here, or neither the
// guard check nor the snapshot will see it; the order fixes the layout of the snapshot and which
// damaged array is reported first.
#define QZ_EACH_ARRAY(X)                                                                     \
  X(obj) X(rowShift) X(lo) X(up) X(work10) X(work11) X(work12) X(work13) X(work14) X(work15) \
  X(mergedUp) X(work17) X(mergedLo) X(work19) X(work20) X(work21) X(runScale) X(scale)       \
  X(value) X(boundCode) X(rowEq) X(colStart) X(colBeg) X(colEnd) X(status) X(candList)       \
  X(candMark) X(activeCols) X(colTouched) X(work35) X(elimList) X(colType) X(colCount)       \
  X(rowIdx) X(colIdx)

// Stops at the first damaged array and stores its member name; damaged may be null and is left
// alone when all guards hold.
bool Workspace::guardsIntact(std::string* damaged) const {
#define QZ_CHECK_GUARD(a)                    \
  if (!a.guardsIntact()) {                   \
    if (damaged != nullptr) *damaged = #a;   \
    return false;                            \
  }
  QZ_EACH_ARRAY(QZ_CHECK_GUARD)
#undef QZ_CHECK_GUARD
  return true;
}

// Compares by bytes, not by value: 0.0 and -0.0 differ, while equal NaN patterns match. Guards,
// params_, elimCount and resultCode are not part of it.
std::vector<unsigned char> Workspace::snapshot() const {
  std::vector<unsigned char> bytes;
#define QZ_APPEND(a) a.appendBytes(bytes);
  QZ_EACH_ARRAY(QZ_APPEND)
#undef QZ_APPEND
  const auto scalar = [&bytes](const auto& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof v);
  };
  scalar(nnz);
  scalar(objConst);
  scalar(rowsRemoved);
  return bytes;
}
#undef QZ_EACH_ARRAY

int Workspace::minInf(int i) const {
  int v;
  // The count is an int kept in the leading bytes of a double entry, so it is copied out bytewise;
  // read as a double it would mean nothing.
  std::memcpy(&v, &work10(n_ + i), sizeof v);
  return v;
}

int Workspace::maxInf(int i) const {
  int v;
  std::memcpy(&v, &work11(n_ + i), sizeof v);
  return v;
}

std::vector<int> Workspace::eliminated() const {
  std::vector<int> list;
  for (int t = 1; t <= elimCount; ++t) list.push_back(elimList(t));
  return list;
}

std::vector<Lp::Entry> Workspace::activeColumn(int j) const {
  std::vector<Lp::Entry> entries;
  // Both ends are inclusive, so a column with colEnd one below colBeg yields an empty list.
  for (int p = colBeg(j); p <= colEnd(j); ++p) entries.push_back({rowIdx(p), value(p)});
  return entries;
}

std::vector<Lp::Entry> Workspace::inactiveColumn(int j) const {
  std::vector<Lp::Entry> entries;
  // Entries taken out of a column stay stored behind its active part: with colEnd(j) = 5 and
  // colStart(j + 1) = 8 they are at 6 and 7.
  for (int p = colEnd(j) + 1; p < colStart(j + 1); ++p) entries.push_back({rowIdx(p), value(p)});
  return entries;
}

std::vector<Lp::Entry> Workspace::activeRow(int i) const {
  std::vector<Lp::Entry> entries;
  // Here the row field of an Entry carries a column index. The row file must have been built, as
  // passReady does.
  for (int p = rowBeg(i); p <= rowEnd(i); ++p) entries.push_back({colIdx(p), rowVal(p)});
  return entries;
}

std::ostream& operator<<(std::ostream& out, const Lp::Entry& e) {
  return out << "(" << e.row << ", " << e.value << ")";
}

std::vector<std::string> reportLines(long rows, long columns, long freeColumns, long nonzeros,
                                     long largestColumn) {
  const auto line = [](const char* label, long count) {
    char text[64];
    // The label is padded or cut to 22 characters and the count right-aligned in 8, so a count of
    // 7 gives a line of 30 characters.
    std::snprintf(text, sizeof text, "%22.22s%8ld", label, count);
    return std::string(text);
  };
  return {" ",
          line("Number of rows       :", rows),
          line("Number of columns    :", columns),
          line("Free variables       :", freeColumns),
          line("No. of A nonzeros    :", nonzeros),
          line("Largest column count :", largestColumn)};
}

// Both operands are standard types, so argument-dependent lookup does not find this operator;
// callers need to be in qztest or bring it in with a using.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace qztest
