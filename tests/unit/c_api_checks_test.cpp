// The C interface's checks of its arguments: sizes, arrays that must be
// there, and a column file that lies inside its arrays. A call they refuse
// gets result code -2 (where there is one) and one message line naming the
// fault, and nothing else of the caller's is written; a call at the very edge
// of what is allowed is not refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guarded_array.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "round_trip.hpp"

namespace {

using qztest::kInf;
using qztest::Lp;
using qztest::RoundTrip;
using qztest::Workspace;
using Lines = std::vector<std::string>;

// Two rows, three columns; the row singleton and the fixed column leave, so
// postsolve has records to read.
Lp smallLp() {
  // The matrix is written by rows but stored by columns, 1-based: the column starts are 1, 2, 4, 5
  // and entry 4 is column 3's only one. The expected messages below depend on these numbers. Row 2
  // is the singleton 3 x2 <= 6, and column 3 is fixed at 2.
  Lp lp({{1, 2, 1}, {0, 3, 0}});
  lp.row(1, 1, 8).row(2, -kInf, 6).col(1, 0, 4).col(2, 0, 1).col(3, 2, 2);
  lp.cost(1, -1).cost(2, -1).cost(3, 1);
  return lp;
}

// The argument is its 1-based position in the parameter list of the function under test, and the
// name is the spelling its message uses. A change to a parameter list has to be followed in these
// tables.
struct NullCase {
  int argument;
  const char* name;
};

// Compared as a whole line, so wording and spacing count too.
std::string nullMessage(const char* name) {
  return std::string("Invalid argument: ") + name + " is a null pointer";
}

// Runs the driver once per pointer argument with just that one null. Positions 1, 2, 4 and 5 do
// not appear in the table because the sizes and capacities are passed by value.
TEST(DriverChecks, EveryRequiredArrayMustBeThere) {
  const NullCase cases[] = {
      {3, "nnz"},         {6, "obj"},         {7, "rowShift"},    {8, "lo"},
      {9, "up"},          {10, "work10"},     {11, "work11"},     {12, "work12"},
      {13, "work13"},     {14, "work14"},     {15, "work15"},     {16, "mergedUp"},
      {17, "work17"},     {18, "mergedLo"},   {19, "work19"},     {20, "work20"},
      {21, "work21"},     {22, "runScale"},   {23, "scale"},      {24, "value"},
      {25, "boundCode"},  {26, "rowEq"},      {27, "colStart"},   {28, "colBeg"},
      {29, "colEnd"},     {30, "status"},     {31, "candList"},   {32, "candMark"},
      {33, "activeCols"}, {34, "colTouched"}, {35, "work35"},     {36, "elimList"},
      {37, "colType"},    {38, "colCount"},   {39, "rowIdx"},     {40, "colIdx"},
      {41, "elimCount"},  {42, "resultCode"}, {43, "objConst"},   {44, "rowsRemoved"}};
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws(smallLp());
    const auto before = ws.snapshot();
    ws.runDriver({.nullArgument = c.argument});
    // Comparing the whole list also proves that the refusal comes before any progress line of a
    // normal run.
    EXPECT_EQ(ws.messages(), Lines{nullMessage(c.name)});
    // With argument 42 null there is nowhere to put the code, so the message is the only sign of
    // the refusal.
    if (c.argument != 42) {
      EXPECT_EQ(ws.resultCode, -2);
    }
    // A refused call must leave a count of 0, so that a caller finds no removals to undo. This
    // can't be asked when the count's own pointer is the null one.
    if (c.argument != 41) {
      EXPECT_EQ(ws.elimCount, 0);
    }
    EXPECT_EQ(ws.snapshot(), before);
  }
}

// The spoiler gets both objects because m and n are overridden in the run options, while nnz, the
// capacities and the column file belong to the workspace. A plain function pointer is enough as
// the lambdas capture nothing.
struct DriverCase {
  const char* name;
  void (*spoil)(Workspace&, qztest::RunOptions&);
  const char* message;
};

// Each start must lie between the one before it and rowIdxCap + 1, here 29, since the last start
// points one past the last area. So colStart[3] = 1 fails against colStart[2] = 2, and 28 + 2 = 30
// is one too many. In "too many items" each size is valid alone, but 2 + 2147483646 is one more
// than a 32-bit int holds.
TEST(DriverChecks, SizesCapacitiesAndTheColumnFileAreChecked) {
  // smallLp: nnz 4, rowIdxCap 3*4 + 16 = 28, colIdxCap 2*4 + 16 = 24.
  const DriverCase cases[] = {
      {"negative rows", [](Workspace&, qztest::RunOptions& o) { o.rows = -1; },
       "Invalid argument: m = -1, n = 3"},
      {"negative columns", [](Workspace&, qztest::RunOptions& o) { o.columns = -4; },
       "Invalid argument: m = 2, n = -4"},
      {"too many items", [](Workspace&, qztest::RunOptions& o) { o.columns = 2147483646; },
       "Invalid argument: m = 2, n = 2147483646"},
      {"negative nnz", [](Workspace& ws, qztest::RunOptions&) { ws.nnz = -1; },
       "Invalid argument: nnz = -1, rowIdxCap = 28, colIdxCap = 24"},
      {"negative rowIdxCap", [](Workspace& ws, qztest::RunOptions&) { ws.rowIdxCap = -1; },
       "Invalid argument: nnz = 4, rowIdxCap = -1, colIdxCap = 24"},
      {"negative colIdxCap", [](Workspace& ws, qztest::RunOptions&) { ws.colIdxCap = -3; },
       "Invalid argument: nnz = 4, rowIdxCap = 28, colIdxCap = -3"},
      {"first area before entry 1", [](Workspace& ws, qztest::RunOptions&) { ws.colStart(1) = 0; },
       "Invalid argument: colStart[1] = 0 is not in 1..29"},
      {"areas out of order", [](Workspace& ws, qztest::RunOptions&) { ws.colStart(3) = 1; },
       "Invalid argument: colStart[3] = 1 is not in 2..29"},
      {"areas past the capacity",
       [](Workspace& ws, qztest::RunOptions&) { ws.colStart(4) = ws.rowIdxCap + 2; },
       "Invalid argument: colStart[4] = 30 is not in 4..29"},
      {"row 0", [](Workspace& ws, qztest::RunOptions&) { ws.rowIdx(2) = 0; },
       "Invalid argument: rowIdx[2] = 0 is not a row 1..2"},
      {"row m + 1", [](Workspace& ws, qztest::RunOptions&) { ws.rowIdx(4) = 3; },
       "Invalid argument: rowIdx[4] = 3 is not a row 1..2"},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workspace for each case keeps one spoilt value from reaching the next.
    Workspace ws(smallLp());
    qztest::RunOptions options;
    c.spoil(ws, options);
    // Taken after the spoiling, so the comparison shows that the driver leaves even the bad value
    // as it found it.
    const auto before = ws.snapshot();
    ws.runDriver(options);
    EXPECT_EQ(ws.messages(), Lines{c.message});
    EXPECT_EQ(ws.resultCode, -2);
    EXPECT_EQ(ws.elimCount, 0);
    EXPECT_EQ(ws.snapshot(), before);
  }
}

// Areas that end exactly at the capacity and an LP using row m are valid: a
// capacity too small for a pass skips the pass, as documented, and the run
// finishes with code 0.
TEST(DriverChecks, TheEdgeOfWhatIsAllowedIsAccepted) {
  // The 4 entries fill rowIdxCap exactly: the last start is 5, the top of the allowed range 1..5.
  // A pass would want 2*4 + 1 = 9 values and 4 places in colIdx, so it is skipped, not refused.
  Workspace ws(smallLp(), qztest::Room{.rowIdxCap = 4, .colIdxCap = 0});
  ws.runDriver();
  EXPECT_EQ(ws.resultCode, 0);
  ASSERT_FALSE(ws.messages().empty());
  EXPECT_EQ(ws.messages()[0], "Not enough memory, presolve skipped");
  EXPECT_EQ(ws.status(3), -3);  // the driver's own fixed column still leaves
}

// With no rows and no columns every array but colStart is empty and may be
// null; the problem is empty.
TEST(DriverChecks, AnEmptyProblemNeedsOnlyColStartAndTheScalars) {
  PresolveParams params{};
  Lines lines;
  // The callback is a plain function pointer, so its lambda can't capture the local list. A static
  // pointer can be used without capture; it is set anew on each run, before the driver is called.
  static Lines* sink;
  sink = &lines;
  params.msgCallback = [](const char* text) {
    sink->push_back(text);
    return 0;
  };
  // There are n + 1 starts, so one remains when n is 0. Its value 1 is the only one allowed with
  // rowIdxCap 0, where the range is 1..1.
  int colStart[1] = {1};
  // The outputs start at -1, a value the test does not expect back, so the checks below prove that
  // the driver wrote them.
  int nnz = 0, elimCount = -1, resultCode = -1, rowsRemoved = -1;
  double objConst = 0;
  presolveDriver(0, 0, &nnz, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, colStart, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, &elimCount, &resultCode, &objConst, &rowsRemoved, QZ_PROC_DEFAULT, 0, 0,
                 &params, 1e30);
  EXPECT_EQ(resultCode, 2);
  EXPECT_EQ(elimCount, 0);
  EXPECT_EQ(rowsRemoved, 0);
  ASSERT_FALSE(lines.empty());
  // A closing statistics line shows that the run went through to its end instead of being refused.
  EXPECT_EQ(lines.back(), "Largest column count :       0");
}

// The arrays of a whole round trip of smallLp, presolved, for the calls of
// permuteInactiveRows and ts_pstsol with one argument spoilt.
class AfterPresolve : public testing::Test {
 protected:
  AfterPresolve() : ws(smallLp()), rt(ws) {
    // Two procedures are masked out. The tests need code 0, which leaves a reduced problem to
    // permute, and at least one removal for postsolve to undo. A failed EXPECT here does not stop
    // the test body from running.
    ws.runDriver({.procMask = QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK)});
    EXPECT_EQ(ws.resultCode, 0);
    ws.clearMessages();
  }

  // permuteInactiveRows with argument k (3 to 15) null and the sizes given.
  void permute(int k, int m, int n) {
    // Replaces the pointer at position k by a null of the same type, so the call still compiles
    // for each argument. No argument has position 0, so k = 0 passes them all unchanged.
    const auto arg = [k](int a, auto* pointer) {
      return k == a ? static_cast<decltype(pointer)>(nullptr) : pointer;
    };
    // The sizes are taken from the parameters and not from ws, so a test can give wrong ones while
    // the arrays keep their real lengths.
    permuteInactiveRows(m, n, arg(3, &rt.nnzEnd), arg(4, ws.obj.data()), arg(5, ws.lo.data()),
                        arg(6, ws.up.data()), arg(7, ws.value.data()), arg(8, ws.colStart.data()),
                        arg(9, ws.rowIdx.data()), arg(10, ws.colCount.data()),
                        arg(11, ws.status.data()), arg(12, &rt.resultCode),
                        arg(13, &rt.activeRows), arg(14, &rt.activeCols),
                        arg(15, rt.rowPerm.data()), &ws.params(), 1e-12, ws.params().infBound);
  }
  void permute(int k) { permute(k, ws.m(), ws.n()); }

  // ts_pstsol with argument k (2 to 24, 21 being scaleOn) null and the
  // elimination count given.
  void postsolve(int k, int elimCount) {
    const auto arg = [k](int a, auto* pointer) {
      return k == a ? static_cast<decltype(pointer)>(nullptr) : pointer;
    };
    const int n = ws.n();
    // Status and bounds hold the n columns first and then the rows, hence the + n for the row
    // parts. Each half is a separate argument and can be null alone. Scaling is off here, yet the
    // scale array is still required.
    ts_pstsol(&ws.params(), arg(2, ws.colStart.data()), arg(3, ws.rowIdx.data()),
              arg(4, ws.value.data()), arg(5, ws.status.data()), arg(6, ws.status.data() + n),
              arg(7, ws.boundCode.data()), arg(8, ws.up.data()), arg(9, ws.lo.data()),
              arg(10, ws.up.data() + n), arg(11, ws.lo.data() + n), arg(12, rt.rhs.data()),
              arg(13, ws.obj.data()), arg(14, rt.x.data()), arg(15, rt.y.data()),
              arg(16, rt.d.data()), arg(17, rt.basis.data()), arg(18, rt.elimPos.data()),
              arg(19, rt.rowAct.data()), arg(20, ws.scale.data()), 0,
              arg(22, ws.elimList.data()), elimCount, arg(24, rt.work.data()));
  }
  void postsolve(int k) { postsolve(k, ws.elimCount); }

  // Everything either call may write.
  std::vector<unsigned char> snapshot() const {
    // The result code of rt is left out, because a refused permute call does write it.
    std::vector<unsigned char> bytes = ws.snapshot();
    for (const auto* a : {&rt.rhs, &rt.x, &rt.y, &rt.d, &rt.rowAct, &rt.work}) a->appendBytes(bytes);
    // A separate loop, since a braced list needs one pointer type and these arrays hold another
    // element type than those above.
    for (const auto* a : {&rt.rowPerm, &rt.basis, &rt.elimPos}) a->appendBytes(bytes);
    for (const int v : {rt.nnzEnd, rt.activeRows, rt.activeCols})
      bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&v),
                   reinterpret_cast<const unsigned char*>(&v) + sizeof v);
    return bytes;
  }

  // Must stay declared before rt: members are built in order of declaration, and rt is built from
  // ws.
  Workspace ws;
  RoundTrip rt;
};

TEST_F(AfterPresolve, PermuteNeedsEveryArrayAndSizesThatFit) {
  const NullCase cases[] = {{3, "nnzEnd"},      {4, "obj"},          {5, "lo"},
                            {6, "up"},          {7, "value"},        {8, "colStart"},
                            {9, "rowIdx"},      {10, "colCount"},    {11, "status"},
                            {12, "resultCode"}, {13, "activeRows"},  {14, "activeCols"},
                            {15, "rowPerm"}};
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.name);
    ws.clearMessages();
    // The fixture is shared by all the cases, so the code is reset each time; otherwise the -2 of
    // one case would pass for that of the next.
    rt.resultCode = RoundTrip::kJunk;
    rt.activeRows = rt.activeCols = RoundTrip::kJunk;
    const auto before = snapshot();
    permute(c.argument);
    EXPECT_EQ(ws.messages(), Lines{nullMessage(c.name)});
    if (c.argument != 12) {
      EXPECT_EQ(rt.resultCode, -2);
    }
    // The counters may have been set before the refusal. Putting the junk back leaves the
    // comparison to the other data.
    rt.activeRows = rt.activeCols = RoundTrip::kJunk;  // the counters step 1 sets
    EXPECT_EQ(snapshot(), before);
  }
  for (const auto& [m, n, message] :
       {std::tuple{-1, 3, "Invalid argument: m = -1, n = 3"},
        std::tuple{2, -2, "Invalid argument: m = 2, n = -2"}}) {
    SCOPED_TRACE(message);
    ws.clearMessages();
    const auto before = snapshot();
    permute(0, m, n);
    EXPECT_EQ(ws.messages(), Lines{message});
    EXPECT_EQ(rt.resultCode, -2);
    rt.activeRows = rt.activeCols = RoundTrip::kJunk;
    auto after = snapshot();
    EXPECT_EQ(after, before);
  }
  ws.clearMessages();
  // Column 2 is changed but the message names column 3, because a start is judged against the one
  // before it.
  ws.colStart(2) = ws.colStart(3) + 1;
  permute(0);
  EXPECT_EQ(rt.resultCode, -2);
  ASSERT_EQ(ws.messages().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // value and range that follow depend on where presolve left the areas.
  EXPECT_EQ(ws.messages()[0].rfind("Invalid argument: colStart[3] = ", 0), 0u);
}

TEST_F(AfterPresolve, PostsolveNeedsEveryArrayAndAColumnFileOfRows) {
  // Postsolve works on what a completed permute leaves, so this call has to succeed before any
  // argument is spoilt.
  permute(0);
  ASSERT_EQ(rt.resultCode, 0);
  const NullCase cases[] = {{2, "colStart"},  {3, "rowIdx"},     {4, "value"},
                            {5, "colStatus"}, {6, "rowStatus"},  {7, "boundCode"},
                            {8, "colUp"},     {9, "colLo"},      {10, "rowUp"},
                            {11, "rowLo"},    {12, "rowRhs"},    {13, "obj"},
                            {14, "xVal"},     {15, "yVal"},      {16, "dVal"},
                            {17, "basisFlag"}, {18, "elimPos"},  {19, "rowAct"},
                            {20, "scale"},    {22, "elimList"},  {24, "work"}};
  // With no removals a null elimList is accepted, as shown below, and case 22 would not be
  // refused.
  ASSERT_GT(ws.elimCount, 0);
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.name);
    ws.clearMessages();
    const auto before = snapshot();
    postsolve(c.argument);
    EXPECT_EQ(ws.messages(), Lines{nullMessage(c.name)});
    EXPECT_EQ(snapshot(), before);
  }
  // Without removals the list is not read and may be null.
  ws.clearMessages();
  // This call is accepted and may change the arrays, so the next check takes a new snapshot.
  postsolve(22, 0);
  EXPECT_TRUE(ws.messages().empty());

  ws.clearMessages();
  const int saved = ws.rowIdx(1);
  // The first index past the last row: m is 2, so 3.
  ws.rowIdx(1) = ws.m() + 1;
  const auto before = snapshot();
  postsolve(0);
  EXPECT_EQ(ws.messages(), Lines{"Invalid argument: rowIdx[1] = 3 is not a row 1..2"});
  EXPECT_EQ(snapshot(), before);
  // Put back so that the last call is wrong in its sizes alone.
  ws.rowIdx(1) = saved;

  ws.clearMessages();
  // ts_pstsol has no size arguments and reads the row count from the parameters, so it is spoilt
  // there.
  ws.params().numRows = -1;
  postsolve(0);
  EXPECT_EQ(ws.messages(), Lines{"Invalid argument: m = -1, n = 3"});
}

}  // namespace
