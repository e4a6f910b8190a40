// Random LPs with planted structure and a known answer, for the property,
// thread and fuzz tests.
//
// A feasible LP is built around an optimal primal-dual pair chosen first: a
// point x (each column at a bound, between its bounds or free), row bounds
// that its activities meet (an equality, one side tight, or slack), duals of
// the right sign for each tight row and reduced costs of the right sign for
// each column at a bound, and then the costs c = A^T y + d. The pair meets
// every optimality condition, so the LP is feasible, its objective bounded
// and its optimum c^T x + offset, whatever a solver says. Planted on top are
// the patterns presolve looks for: fixed, empty, free and singleton columns,
// singleton, forcing, redundant, duplicate, empty and dependent rows,
// doubleton equalities, parallel columns, free columns a row can substitute,
// rows and columns scaled over many orders of magnitude, and columns marked
// integer (with integer bounds and value).
//
// The infeasible variant adds to such an LP a row no point can meet (a
// duplicate row with a range apart from its twin's, a row beyond the
// activity its columns' bounds allow, or the sum of two rows beyond what the
// two allow together); the costs stay dual feasible. The unbounded variant
// adds a column that a ray of the LP moves without end at falling cost (an
// empty column, a column only in rows it cannot violate, or a pair of
// columns that an equality keeps equal); the LP stays primal feasible.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzrandom {

// The name of row or column index of a random LP: "R3", "C12", ...
inline std::string itemName(char kind, int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%d", kind, index);
  return text;
}

enum class Kind { feasible, infeasible, unbounded };
const char* toString(Kind kind);

struct Planted {
  qz::LP lp;
  Kind kind = Kind::feasible;
  // Of a feasible LP: an optimal point and the optimum, in the LP's sense.
  // The duals and reduced costs that prove it optimal (d = c - A^T y).
  std::vector<double> x, rowDual, reducedCost;
  double optimum = 0.0;
  // What was planted, one short phrase each ("forcing row 12").
  std::vector<std::string> structures;
  std::vector<std::string> rowNames, colNames;  // R0, R1, ... and C0, C1, ...
};

// The planted structures, as bits of Shape::structures.
enum Structure : unsigned {
  fixedColumns = 1u << 0,
  emptyColumns = 1u << 1,
  freeColumns = 1u << 2,
  singletonColumns = 1u << 3,
  singletonRows = 1u << 4,
  forcingRows = 1u << 5,
  redundantRows = 1u << 6,
  duplicateRows = 1u << 7,
  dependentRows = 1u << 8,
  doubletonEqualities = 1u << 9,
  parallelColumns = 1u << 10,
  substitutableColumns = 1u << 11,
  emptyRows = 1u << 12,
  integerColumns = 1u << 13,  // of a feasible LP only
  scaledItems = 1u << 14,     // rows and columns scaled by powers of ten
  allStructures = (1u << 15) - 1,
  // Not in allStructures, so that the LPs of every seed stay as they were
  // without it: groups of parallel columns with costs per unit of their
  // common column that differ, some with a bound missing on one side, over
  // random rows or rows of their own (set partitioning: entries 1, equality
  // rows).
  dominatedParallelColumns = 1u << 15,
  // Not in allStructures either: rows over a column without an upper bound
  // and boxed columns, redundant only through the upper bound another row
  // implies on that column (some on the dot).
  impliedRedundantRows = 1u << 16,
  // Not in allStructures either: boxed columns in an equality row with a few
  // other columns, whose bounds two inequality rows over them and boxed
  // columns of their own imply (on the dot, or tighter), so that the column
  // can be substituted out as if it were free.
  impliedFreeColumns = 1u << 17,
  // Not in allStructures either: zero-cost columns with one entry, bounded on
  // one side or both (slacks of equality rows, of rows held at a side and of
  // rows with room), each at a bound or between its bounds at the planted
  // point.
  slackColumns = 1u << 18,
};

struct Shape {
  int minRows = 4, maxRows = 24;  // rows before the planted ones
  int minCols = 5, maxCols = 30;  // columns before the planted ones
  unsigned structures = allStructures;  // what may be planted
  // A tiny LP (two to six columns) made mostly of two-entry equality rows
  // chained through shared columns, with some integer columns, entries far
  // below the others of their column and a few rows of more entries; the
  // sizes and structures above are not used. It reaches the columns that a
  // two-entry row frees and that the substitution cannot always take out.
  bool doubletonChains = false;
};

// The same seed, kind and shape give the same LP on every run and platform
// (the generator draws from its own 64-bit stream, not the standard
// library's distributions).
Planted generate(std::uint64_t seed, Kind kind, const Shape& shape = {});

// The kind a seed stands for in the property test: three in five feasible,
// one infeasible, one unbounded.
Kind kindOfSeed(std::uint64_t seed);

}  // namespace qzrandom
