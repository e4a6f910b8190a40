// Saving and restoring a Presolver's state: a restored presolver postsolves
// exactly as the one that saved it, and a truncated, corrupted, foreign or
// inconsistent state is refused with its fault named, never used.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cpp_lp.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "tiny_lp.h"

namespace {

// Infinite bounds in the LPs built here, and also handed to the dense solver as its own infinity,
// so both sides agree on which bounds are absent.
constexpr double kInf = std::numeric_limits<double>::infinity();
using qz::BasisStatus;

using qztest::Column;
using qztest::makeLP;

// The reduced LP solved by the examples' dense solver, as a simplex solver
// hands its answer over.
qz::ReducedSolution solveDense(const qz::LP& lp) {
  const int m = lp.numRows, n = lp.numCols;
  qz::ReducedSolution out;
  // With no rows and no columns left, the answer is a set of empty vectors and the solver is not
  // called.
  if (n == 0 && m == 0) return out;
  // Row-major dense copy, with entry (i, j) at i * n + j, so row 2, column 1 of a 3-column LP sits
  // at 7. Positions the sparse columns do not store stay 0.
  std::vector<double> a(static_cast<std::size_t>(m * n), 0.0);
  for (int j = 0; j < n; ++j)
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      a[static_cast<std::size_t>(lp.rowIndex[p] * n + j)] = lp.value[p];
  // The dense solver minimises: a maximisation goes in negated.
  const double sign = lp.sense == qz::Sense::maximise ? -1.0 : 1.0;
  // The costs are copied because lp is const and a maximisation needs them negated.
  std::vector<double> cost = lp.cost;
  for (double& c : cost) c *= sign;
  // Only raw pointers go in, so a, cost and lp must outlive the solve.
  const TinyLp tiny{m,          n,           a.data(),          cost.data(), lp.colLower.data(),
                    lp.colUpper.data(), lp.rowLower.data(), lp.rowUpper.data(), kInf};
  TinyLpSolution s;
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a failure
  // here the copying below still runs.
  EXPECT_EQ(tinyLpSolve(&tiny, &s), TINY_LP_OPTIMAL);
  for (int j = 0; j < n; ++j) {
    out.x.push_back(s.x[j]);
    // Duals and reduced costs belong to the minimised objective, so the sign is applied a second
    // time to bring them back to the LP's own sense. The point x is the same in both senses.
    out.reducedCost.push_back(sign * s.d[j]);
    // A nonbasic column is reported as atLower whichever bound it rests at; rows are treated the
    // same way below.
    out.colStatus.push_back(s.colBasic[j] ? BasisStatus::basic : BasisStatus::atLower);
  }
  for (int i = 0; i < m; ++i) {
    out.rowDual.push_back(sign * s.y[i]);
    out.rowStatus.push_back(s.rowBasic[i] ? BasisStatus::basic : BasisStatus::atLower);
  }
  return out;
}

// Compares exactly, without a tolerance: a restored LP has to carry the same doubles, not close
// ones. Infinite bounds compare equal to themselves, while a NaN would fail. EXPECT lets one run
// report all the fields that differ.
void expectSameLP(const qz::LP& a, const qz::LP& b) {
  EXPECT_EQ(a.numRows, b.numRows);
  EXPECT_EQ(a.numCols, b.numCols);
  EXPECT_EQ(a.colStart, b.colStart);
  EXPECT_EQ(a.rowIndex, b.rowIndex);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.cost, b.cost);
  EXPECT_EQ(a.colLower, b.colLower);
  EXPECT_EQ(a.colUpper, b.colUpper);
  EXPECT_EQ(a.rowLower, b.rowLower);
  EXPECT_EQ(a.rowUpper, b.rowUpper);
  EXPECT_EQ(a.integer, b.integer);
  EXPECT_EQ(a.objOffset, b.objOffset);
  EXPECT_EQ(a.sense, b.sense);
}

struct RoundTripCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  qz::LP lp;
  int mask;
  qz::BoundMode mode;
  bool scaling;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// A fixed column, a free singleton column with its row, a singleton row, a
// free row and a column left without entries, among others. Maximised, its
// costs are negated: the same problem.
qz::LP mixedLP(qz::Sense sense) {
  // A column is given as cost, lower, upper and its (row, coefficient) pairs, with rows counted
  // from 0; then come the row bounds. Row 2, for example, is 2 x3 <= 30, which gives x3 <= 15 and
  // so nothing tighter than x3's own bound of 10.
  qz::LP lp = makeLP({{-1, 0, 4, {{0, 1}, {1, -1}, {3, 1}}},
                 {3, 2, 2, {{0, 1}, {3, 1}}},
                 {1, -kInf, kInf, {{1, 1}}},
                 {-2, 0, 10, {{2, 2}, {0, 1}, {3, 1}}},
                 {1, 0, 3, {{4, 1}}},
                 {2, 1, 5, {}}},
                {{-kInf, 8}, {-1, kInf}, {-kInf, 30}, {-kInf, kInf}, {1, 2}}, 0.5, sense);
  // Maximising -f has the same solutions as minimising f, so the offset must change sign with the
  // costs: 0.5 becomes -0.5, and the first cost goes from -1 to 1.
  if (sense == qz::Sense::maximise) {
    for (double& c : lp.cost) c = -c;
    lp.objOffset = -lp.objOffset;
  }
  return lp;
}

std::vector<RoundTripCase> roundTripCases() {
  // The masks run from the default set to none. In everything_removed the row says x0 >= 1 at cost
  // 1, and x1 has no entries and cost -1, so the optimum is x = (1, 2) with objective 1 - 2 = -1.
  return {
      {"default_min", mixedLP(qz::Sense::minimise), QZ_PROC_DEFAULT, qz::BoundMode::keep, true},
      {"default_max", mixedLP(qz::Sense::maximise), QZ_PROC_DEFAULT, qz::BoundMode::keep, true},
      {"no_dual_checks_tighten", mixedLP(qz::Sense::minimise),
       QZ_PROC_DEFAULT & ~(QZ_PROC_CHEPDU | QZ_PROC_DUCHEK), qz::BoundMode::tighten, false},
      {"no_pass", mixedLP(qz::Sense::minimise), 0, qz::BoundMode::keep, true},
      {"everything_removed",
       makeLP({{1, 0, 3, {{0, 1}}}, {-1, 0, 2, {}}}, {{1, kInf}}, 0.0, qz::Sense::minimise),
       QZ_PROC_DEFAULT, qz::BoundMode::keep, true},
  };
}

class SavedStateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Runs one LP through a presolver, moves its state into a second one and compares all that the
// second gives back, down to the last bit of each double.
TEST_P(SavedStateRoundTrip, RestoredPresolverPostsolvesAlike) {
  const RoundTripCase& c = GetParam();
  qz::Options options;
  options.procedureMask = c.mask;
  options.boundMode = c.mode;
  options.scaling = c.scaling;
  qz::Presolver first(options);
  const qz::Outcome outcome = first.presolve(c.lp);
  // Other outcomes leave nothing to solve or save, so the test stops here.
  ASSERT_TRUE(outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty)
      << qz::toString(outcome);
  // Solved once and given to both presolvers, so a difference in their answers cannot come from
  // the solver.
  const qz::ReducedSolution reducedSolution = solveDense(first.reduced());
  const qz::Solution expected = first.postsolve(reducedSolution);
  const std::string saved = first.saveState();

  // Restored into a presolver with other options and a log sink of its own:
  // the options come from the state, the sink stays.
  qz::Options other;
  // No case uses relax, and scaling is the opposite of the case's, so matching options afterwards
  // can only have come from the state.
  other.procedureMask = 1;
  other.boundMode = qz::BoundMode::relax;
  other.scaling = !c.scaling;
  other.log = [](std::string_view) {};
  qz::Presolver second(other);
  second.restoreState(saved);
  EXPECT_EQ(second.outcome(), outcome);
  EXPECT_EQ(second.options().procedureMask, c.mask);
  EXPECT_EQ(second.options().boundMode, c.mode);
  EXPECT_EQ(second.options().scaling, c.scaling);
  EXPECT_TRUE(static_cast<bool>(second.options().log));
  EXPECT_EQ(second.originalRows(), first.originalRows());
  EXPECT_EQ(second.originalCols(), first.originalCols());
  expectSameLP(second.reduced(), first.reduced());
  // The model itself comes back too: what postsolve's answer is checked on.
  expectSameLP(first.original(), c.lp);
  expectSameLP(second.original(), c.lp);

  const qz::Solution got = second.postsolve(reducedSolution);
  EXPECT_EQ(got.x, expected.x);
  EXPECT_EQ(got.rowActivity, expected.rowActivity);
  EXPECT_EQ(got.rowDual, expected.rowDual);
  EXPECT_EQ(got.reducedCost, expected.reducedCost);
  EXPECT_EQ(got.colStatus, expected.colStatus);
  EXPECT_EQ(got.rowStatus, expected.rowStatus);
  EXPECT_EQ(got.objective, expected.objective);
  // Saving the restored state gives the same bytes.
  EXPECT_EQ(second.saveState(), saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedStateRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved state of the mixed LP, and a presolver that already holds another
// presolved LP (which a refused state must leave in place).
class SavedStateFaults : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running on a half-built fixture.
  void SetUp() override {
    qz::Presolver source;
    ASSERT_EQ(source.presolve(mixedLP(qz::Sense::minimise)), qz::Outcome::reduced);
    saved = source.saveState();
    qz::LP other = mixedLP(qz::Sense::maximise);
    // Together with the other sense, an upper bound of 3 instead of 4 sets the target's LP apart
    // from the saved one.
    other.colUpper[0] = 3;
    ASSERT_EQ(target.presolve(other), qz::Outcome::reduced);
    targetCols = target.originalCols();
    targetReduced = target.reduced();
  }

  // The message restoreState throws, or "" when it accepts the state.
  std::string refusal(const std::string& state) {
    // Only invalid_argument counts as a refusal; another exception type escapes and fails the
    // test. An accepted state replaces what target holds, so expectTargetUnchanged must be called
    // before one is restored.
    try {
      target.restoreState(state);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "";
  }
  void expectTargetUnchanged() {
    EXPECT_EQ(target.outcome(), qz::Outcome::reduced);
    EXPECT_EQ(target.originalCols(), targetCols);
    expectSameLP(target.reduced(), targetReduced);
  }

  std::string saved;
  qz::Presolver target;
  // Copies taken in SetUp, which expectTargetUnchanged compares with the target after the
  // refusals.
  std::vector<int> targetCols;
  qz::LP targetReduced;
};

// ASSERT ends the loops at the first accepted state, since after it the target no longer holds its
// own LP.
TEST_F(SavedStateFaults, EveryTruncationAndEveryFlippedBitIsRefused) {
  for (std::size_t length = 0; length < saved.size(); ++length)
    ASSERT_NE(refusal(saved.substr(0, length)), "") << "truncated to " << length << " bytes";
  for (std::size_t k = 0; k < saved.size(); ++k) {
    std::string spoiled = saved;
    // One bit per byte, moving along with k: byte 10 has bit 2 flipped, which is the mask 4.
    spoiled[k] = static_cast<char>(spoiled[k] ^ (1 << (k % 8)));
    ASSERT_NE(refusal(spoiled), "") << "bit " << k % 8 << " of byte " << k << " flipped";
  }
  expectTargetUnchanged();
  // The intact bytes are accepted by the same target, so the refusals above were due to the
  // damage. This comes last because it replaces the target's LP.
  EXPECT_EQ(refusal(saved), "");
}

TEST_F(SavedStateFaults, FrameFaultsAreNamed) {
  std::string longer = saved + "x";
  std::string corrupted = saved;
  // The middle byte lies behind the 24-byte header, so magic word, version and sizes still read
  // correctly and only the checksum can tell.
  corrupted[saved.size() / 2] ^= 0x10;
  std::string version2 = saved;
  // Byte 8 is the low byte of the version. The checksum is not renewed, so the expected message
  // also requires the version to be checked before the checksum.
  version2[8] = 2;
  // A null message means that only the start of the text is compared.
  const std::pair<std::string, const char*> cases[] = {
      {"", "saved state: not a qzpresolve state (no magic word \"QZSTATE1\" at its start)"},
      {"QZSTATE0" + saved.substr(8), "saved state: not a qzpresolve state (no magic word "
                                     "\"QZSTATE1\" at its start)"},
      {saved.substr(0, 20), "saved state: truncated: 20 bytes, less than a header"},
      {saved.substr(0, saved.size() - 1), nullptr},
      {longer, "saved state: 1 bytes past the end the header announces"},
      {corrupted, "saved state: checksum mismatch (the state is corrupted)"},
      {version2, "saved state: format version 2, this build reads version 1"},
  };
  for (const auto& [state, message] : cases) {
    const std::string got = refusal(state);
    if (message != nullptr)
      EXPECT_EQ(got, message);
    else
      EXPECT_EQ(got.rfind("saved state: truncated: ", 0), 0u) << got;
  }
  expectTargetUnchanged();
}

// The fields of a state, decoded along the documented format, so that a test
// can change one and write the state again with a valid checksum.
struct Field {
  std::string name;
  // Sets the element size: type 3 takes 1 byte, type 1 takes 4 and the others 8.
  std::uint8_t type;
  // Counts elements, not bytes, so a case that resizes data has to change both.
  std::uint64_t count;
  std::string data;
};

// Starts at the highest byte and shifts down: the bytes 34 12 (hex) give 0x1234. The cast to
// unsigned char stops bytes from 0x80 up being sign-extended. The caller must make sure the range
// lies within s.
std::uint64_t readLE(const std::string& s, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}
void writeLE(std::string& out, std::uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

// Reads the field count at byte 12 and the fields from byte 24, behind magic word (8), version
// (4), count (4) and body size (8). It checks nothing, so it is meant for intact states only; the
// checksum at the end is left unread.
std::vector<Field> decode(const std::string& s) {
  std::vector<Field> fields;
  const std::uint64_t count = readLE(s, 12, 4);
  std::size_t p = 24;
  for (std::uint64_t k = 0; k < count; ++k) {
    Field f;
    const std::size_t nameLength = static_cast<unsigned char>(s[p++]);
    f.name = s.substr(p, nameLength);
    p += nameLength;
    f.type = static_cast<std::uint8_t>(s[p++]);
    f.count = readLE(s, p, 8);
    p += 8;
    // Eleven doubles, for example, take 88 bytes.
    const std::size_t size = f.count * (f.type == 3 ? 1 : f.type == 1 ? 4 : 8);
    f.data = s.substr(p, size);
    p += size;
    fields.push_back(f);
  }
  return fields;
}

// The body is built first because the header states its size. Sizes and checksum are computed from
// the fields as they are, so a spoiled field still gets a valid frame.
std::string encode(const std::vector<Field>& fields, std::uint32_t version = 1) {
  std::string body;
  for (const Field& f : fields) {
    body.push_back(static_cast<char>(f.name.size()));
    body += f.name;
    body.push_back(static_cast<char>(f.type));
    writeLE(body, f.count, 8);
    body += f.data;
  }
  std::string out = "QZSTATE1";
  writeLE(out, version, 4);
  writeLE(out, fields.size(), 4);
  writeLE(out, body.size(), 8);
  out += body;
  // 64-bit FNV-1a over header and body: xor the byte in, then multiply, wrapping modulo 2^64. The
  // order of the two steps matters.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : out) {
    h ^= c;
    h *= 1099511628211ull;
  }
  writeLE(out, h, 8);
  return out;
}

// The reference points into the vector and is invalid once a field is added or removed. A misspelt
// name throws, so a case cannot pass without having changed anything.
Field& field(std::vector<Field>& fields, const std::string& name) {
  for (Field& f : fields)
    if (f.name == name) return f;
  throw std::logic_error("no field " + name);
}

int intAt(const Field& f, std::size_t k) { return static_cast<int>(readLE(f.data, 4 * k, 4)); }
// Overwrites 4 bytes in place, with k counted from 0. Negative values go in as two's complement,
// so -26 becomes E6 FF FF FF.
void setInt(Field& f, std::size_t k, int v) {
  std::string bytes;
  writeLE(bytes, static_cast<std::uint32_t>(v), 4);
  f.data.replace(4 * k, 4, bytes);
}
void setDouble(Field& f, std::size_t k, double v) {
  std::uint64_t bits;
  // Copies the bit pattern, which lets a NaN through unchanged.
  std::memcpy(&bits, &v, sizeof bits);
  std::string bytes;
  writeLE(bytes, bits, 8);
  f.data.replace(8 * k, 8, bytes);
}

struct ContentCase {
  const char* name;
  std::function<void(std::vector<Field>&)> spoil;
  const char* message;
};

// Each case edits the decoded fields and encodes them again, so the frame is valid and only the
// content can be refused. The messages count entries from 1, the helpers from 0: index 2 of
// colStart is entry 3.
TEST_F(SavedStateFaults, WellFramedButWrongContentIsNamed) {
  // The mixed LP has 6 columns and 5 rows: items 1..11.
  const ContentCase cases[] = {
      {"elimList item out of range",
       [](auto& f) { setInt(field(f, "elimList"), 0, 12); },
       "saved state: field 'elimList': entry 1 is item 12, outside 1..11"},
      {"elimList item twice",
       [](auto& f) {
         Field& list = field(f, "elimList");
         setInt(list, 1, intAt(list, 0));
       },
       nullptr},
      {"elimCount beyond the items",
       [](auto& f) { setInt(field(f, "elimCount"), 0, 12); },
       "saved state: field 'elimCount' is 12, outside 0..n + m = 11"},
      {"colStart going back",
       [](auto& f) { setInt(field(f, "colStart"), 2, 0); },
       "saved state: field 'colStart': entry 3 lies below entry 2"},
      {"colStart past rowIdx",
       [](auto& f) {
         Field& starts = field(f, "colStart");
         // Index 6 is the end of the last of the 6 columns, so the starts still ascend and only
         // the limit is broken.
         setInt(starts, 6, 1 << 30);
       },
       nullptr},
      {"row index 0",
       [](auto& f) { setInt(field(f, "rowIdx"), 0, 0); },
       "saved state: field 'rowIdx': entry 1 is row 0, outside 1..5"},
      {"merge partner beyond the columns",
       [](auto& f) { setInt(field(f, "status"), 0, -19 - 7); },
       "saved state: field 'status': item 1 has the unknown code -26"},
      {"too few bounds",
       [](auto& f) {
         Field& lo = field(f, "lo");
         // Count and data shrink together by one double; otherwise the fields after this one would
         // be read from the wrong place.
         lo.count -= 1;
         lo.data.resize(lo.data.size() - 8);
       },
       "saved state: field 'lo' has 10 entries, expected n + m = 11"},
      {"NaN in the matrix",
       [](auto& f) { setDouble(field(f, "value"), 0, std::numeric_limits<double>::quiet_NaN()); },
       "saved state: field 'value': entry 1 is not finite"},
      {"bound mode 7",
       [](auto& f) { setInt(field(f, "options"), 1, 7); },
       "saved state: field 'options': bound mode 7 is not 0, 1 or 2"},
      {"outcome infeasible",
       [](auto& f) { setInt(field(f, "outcome"), 0, static_cast<int>(qz::Outcome::infeasible)); },
       "saved state: the outcome is infeasible, a state to postsolve has reduced or empty"},
      {"another model's dimensions",
       [](auto& f) { setInt(field(f, "n"), 0, 5); },
       "saved state: n = 5 and m = 5, the original LP has 6 columns and 5 rows"},
      {"another library",
       [](auto& f) {
         Field& lib = field(f, "library");
         lib.data = "0.9";
         lib.count = 3;
       },
       nullptr},
      {"a missing field", [](auto& f) { f.pop_back(); }, "saved state: field 'value' is missing"},
      {"an unknown field",
       [](auto& f) { f.push_back({"rowScale", 2, 0, ""}); },
       "saved state: unknown field 'rowScale'"},
      {"a field of another type",
       [](auto& f) { field(f, "sign").type = 1; },
       nullptr},
  };
  const std::vector<Field> fields = decode(saved);
  // If decoding and encoding did not give back the same bytes, the refusals below could stem from
  // the test's own encoder.
  ASSERT_EQ(encode(fields), saved) << "the test's decoder does not follow the format";
  for (const ContentCase& c : cases) {
    // A fresh copy for each case keeps the faults from adding up.
    std::vector<Field> spoiled = fields;
    c.spoil(spoiled);
    const std::string got = refusal(encode(spoiled));
    if (c.message != nullptr)
      EXPECT_EQ(got, c.message) << c.name;
    else
      EXPECT_EQ(got.rfind("saved state: ", 0), 0u) << c.name << ": " << got;
  }
  expectTargetUnchanged();
}

TEST(SavedState, OnlyAPresolvedLPIsSaved) {
  qz::Presolver presolver;
  // Nothing has been presolved yet.
  EXPECT_THROW(presolver.saveState(), std::logic_error);
  // x0 + x1 >= 3 with both at most 1: infeasible, nothing to postsolve.
  EXPECT_EQ(presolver.presolve(makeLP({{1, 0, 1, {{0, 1}}}, {1, 0, 1, {{0, 1}}}}, {{3, kInf}})),
            qz::Outcome::infeasible);
  // A presolve that ran but ended infeasible is refused just like none at all.
  EXPECT_THROW(presolver.saveState(), std::logic_error);
}

}  // namespace
