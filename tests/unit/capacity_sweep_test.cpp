// The driver's capacities swept from room to spare down to nothing on small
// random LPs with planted structure: every run either solves the LP through
// postsolve to its planted optimum (having skipped a pass for room with the
// message that says so, or not), or ends out of room with result code -2 and
// its message, and none writes outside its arrays (the guarded
// arrays catch a write past an end; ASan in CI catches the rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cpp_lp.hpp"
#include "lp_builder.hpp"
#include "qzpresolve.h"
#include "random_lp.hpp"
#include "round_trip.hpp"

namespace {

using qztest::Lp;
using qztest::Room;
using qztest::Workspace;

struct Model {
  Lp lp;
  double optimum;  // in the minimisation the driver sees
  std::uint64_t seed;
};

// Feasible random LPs small enough for the dense solver even when nothing
// is removed.
std::vector<Model> models() {
  std::vector<Model> all;
  qzrandom::Shape shape;
  shape.minRows = 2;
  shape.maxRows = 5;
  shape.minCols = 3;
  shape.maxCols = 6;
  for (std::uint64_t seed = 1; all.size() < 8 && seed < 2000; ++seed) {
    const qzrandom::Planted p = qzrandom::generate(seed, qzrandom::Kind::feasible, shape);
    if (p.lp.numRows + p.lp.numCols > 12 || p.lp.colStart.back() < 4) continue;
    const double sign = p.lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
    all.push_back({qztest::fromCppLp(p.lp), sign * p.optimum, seed});
  }
  return all;
}

TEST(CapacitySweep, EveryRunSolvesOrSaysItSkipped) {
  const std::vector<Model> all = models();
  ASSERT_GE(all.size(), 6u);
  long runs = 0, skipped = 0, outOfRoom = 0;
  for (const Model& model : all) {
    const int nz = model.lp.nnz();
    // From the C++ API's room down to the stored entries for the value
    // array (below them the column file itself does not fit), and down to
    // none for colIdx; each alone with the other generous, then both.
    std::vector<Room> rooms;
    for (int cap = 6 * nz + 40; cap >= nz; --cap) rooms.push_back(Room{cap, {}});
    for (int cap = 3 * nz + 40; cap >= 0; --cap) rooms.push_back(Room{{}, cap});
    for (int k = 0; k <= 2 * nz + 1; ++k) rooms.push_back(Room{nz + k, k / 2});
    for (const int mask : {static_cast<int>(QZ_PROC_DEFAULT), 6143}) {
      for (const Room& room : rooms) {
        const std::string where = "seed " + std::to_string(model.seed) + ", mask " +
                                  std::to_string(mask) + ", rowIdxCap " +
                                  std::to_string(room.rowIdxCap.value_or(-1)) + ", colIdxCap " +
                                  std::to_string(room.colIdxCap.value_or(-1));
        SCOPED_TRACE(where);
        Workspace ws(model.lp, room);
        ws.runDriver({.procMask = mask});  // fails the test on a write past a guard
        ++runs;
        const std::vector<std::string>& lines = ws.messages();
        auto said = [&lines](const char* text) {
          return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        if (ws.resultCode == -2) {
          // Out of room inside an aggregator pass: the documented message,
          // and the reduced problem is not to be used.
          EXPECT_TRUE(said("Ran out of REAL memory") || said("Memory error in aggregator"))
              << "result code -2 without its message";
          ++outOfRoom;
          continue;
        }
        ASSERT_TRUE(ws.resultCode == 0 || ws.resultCode == 2) << "result code " << ws.resultCode;
        const bool noRoom = said("Not enough memory, presolve skipped");
        skipped += noRoom ? 1 : 0;
        // The documented room of a pass: 2*nnz + 1 values and nnz of colIdx,
        // and with nonzero cancellation (bit 1024) the last position of
        // value and rowIdx kept for the head of its records.
        const int rowCap = room.rowIdxCap.value_or(3 * nz + 16);
        const int colCap = room.colIdxCap.value_or(2 * nz + 16);
        const int passRoom = 2 * nz + 1 + ((mask & 1024) != 0 ? 1 : 0);
        if (rowCap >= passRoom && colCap >= nz) {
          EXPECT_FALSE(noRoom) << "room enough for a pass";
        }
        qztest::RoundTrip rt(ws);
        rt.permute();
        ASSERT_EQ(rt.resultCode, 0);
        const std::optional<double> reduced = rt.solveReduced();
        ASSERT_TRUE(reduced.has_value());
        EXPECT_NEAR(*reduced, model.optimum, 1e-7 * std::max(1.0, std::fabs(model.optimum)));
        rt.postsolve();
        EXPECT_EQ(rt.basicCount(), model.lp.m());
      }
    }
  }
  std::printf("capacity sweep: %zu models, %ld runs, %ld skipped for room, %ld out of room\n",
              all.size(), runs, skipped, outOfRoom);
  EXPECT_GT(skipped, 0) << "no run went short of room: the sweep does not reach the limits";
}

}  // namespace
