// libFuzzer target over the C++ API: the bytes give the sizes, the entries
// (indices anywhere, values of any kind, NaN and infinities included), the
// bounds, the integer flags and the options of an LP, and the room of the
// library's workspace. presolve() either rejects it with
// std::invalid_argument or runs; the reduced LP must be finite and is
// postsolved from a solution the bytes give too. Nothing may crash,
// hang or trip a sanitizer; a rejected LP or solution is no finding.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "numerical_traps.hpp"
#include "qzpresolve.hpp"

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int small(int limit) { return byte() % (limit + 1); }
  // Mostly plain numbers, some extremes: 0, +-inf, NaN, huge, tiny, 1e30.
  double value() {
    const std::uint8_t kind = byte();
    switch (kind % 16) {
      case 0: return 0.0;
      case 1: return std::numeric_limits<double>::infinity();
      case 2: return -std::numeric_limits<double>::infinity();
      case 3: return std::numeric_limits<double>::quiet_NaN();
      case 4: return 1e30;
      case 5: return -1e30;
      case 6: return std::numeric_limits<double>::denorm_min();
      case 7: {
        double d = 0;
        std::uint8_t raw[8];
        for (std::uint8_t& b : raw) b = byte();
        std::memcpy(&d, raw, sizeof d);
        return d;
      }
      default: {
        const int mantissa = static_cast<std::int8_t>(byte());
        const int exponent = static_cast<int>(byte() % 13) - 6;
        return mantissa / 8.0 * std::pow(10.0, exponent);
      }
    }
  }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

int presolveAndPostsolve(const qz::LP& lp, const qz::Options& options, Bytes& in,
                         std::uint8_t shape);

// An input that starts with 'T' is a numerical trap of the random LPs
// (numerical_traps.hpp): the next bytes pick the trap, the seed and the
// options, so that mutations reach rows of entries near 1e-9 and right-hand
// sides that cancel to 1e-10 of themselves, which the other inputs' values
// (eighths times powers of ten up to 1e6) seldom make.
int trapInput(Bytes& in) {
  const qzrandom::Trap trap = (in.byte() & 1) != 0 ? qzrandom::Trap::cancelledSmallRhs
                                                   : qzrandom::Trap::badlyScaledDependentRows;
  std::uint64_t seed = 0;
  for (int k = 0; k < 4; ++k) seed = seed << 8 | in.byte();
  const qzrandom::Planted p = qzrandom::generateTrap(seed, trap);
  qz::Options options;
  options.procedureMask = static_cast<int>(in.byte()) | (static_cast<int>(in.byte()) << 8);
  options.boundMode = static_cast<qz::BoundMode>(in.small(2));
  const std::uint8_t shape = in.byte() & 0x40;
  options.scaling = shape != 0;
  options.log = [](std::string_view line) {
    if (line.size() > 4096) __builtin_trap();
  };
  return presolveAndPostsolve(p.lp, options, in, shape);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  if (size > 0 && data[0] == 'T') {
    in.byte();
    return trapInput(in);
  }
  qz::LP lp;
  // A few sizes say something other than the arrays hold.
  const std::uint8_t shape = in.byte();
  lp.numRows = in.small(12);
  lp.numCols = in.small(12);
  // Up to four entries a column; a row index of numRows is past the end, and
  // a column may list a row twice.
  lp.colStart.assign(1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int k = in.small(4); k > 0; --k) {
      lp.rowIndex.push_back(in.small(lp.numRows));
      lp.value.push_back(in.value());
    }
    lp.colStart.push_back(static_cast<int>(lp.rowIndex.size()));
  }
  for (int j = 0; j < lp.numCols; ++j) {
    lp.cost.push_back(in.value());
    const double a = in.value(), b = in.value();
    // Ordered bounds mostly, so that presolve gets to run.
    const bool ordered = (in.byte() & 3) != 0;
    lp.colLower.push_back(ordered && a > b ? b : a);
    lp.colUpper.push_back(ordered && a > b ? a : b);
  }
  for (int i = 0; i < lp.numRows; ++i) {
    const double a = in.value(), b = in.value();
    const bool ordered = (in.byte() & 3) != 0;
    lp.rowLower.push_back(ordered && a > b ? b : a);
    lp.rowUpper.push_back(ordered && a > b ? a : b);
  }
  if (shape & 2)
    for (int j = 0; j < lp.numCols; ++j) lp.integer.push_back(static_cast<char>(in.byte() & 1));
  if (shape & 4) lp.cost.push_back(1.0);      // one cost too many
  if (shape & 8) lp.colStart.back() += 1;     // the last column claims an entry more
  lp.objOffset = in.value();
  lp.sense = (shape & 16) ? qz::Sense::maximise : qz::Sense::minimise;

  qz::Options options;
  options.procedureMask = static_cast<int>(in.byte()) | (static_cast<int>(in.byte()) << 8);
  if (shape & 32) options.procedureMask = -options.procedureMask;
  options.boundMode = static_cast<qz::BoundMode>(in.small(2));
  options.scaling = (shape & 64) != 0;
  options.messageLevel = in.small(3);
  // The workspace: the C++ API's own, or the least room of a presolve pass
  // (every aggregator pass skipped), of an aggregator pass (which may run
  // out inside), or anything from the column file up: the paths a sparing C
  // caller takes. Too little for the column file is refused.
  const long entries = lp.colStart.back();
  switch (in.small(3)) {
    case 1:
      options.matrixRoom = static_cast<int>(2 * entries + 1);
      options.rowFileRoom = static_cast<int>(std::max(1L, entries));
      break;
    case 2:
      options.matrixRoom = static_cast<int>(std::max(3 * entries, 2 * entries + 1));
      options.rowFileRoom = static_cast<int>(std::max(1L, 2 * entries));
      break;
    case 3:
      options.matrixRoom = static_cast<int>(std::max(1L, entries + in.small(3 * 48)));
      options.rowFileRoom = 1 + in.small(2 * 48);
      break;
    default:
      break;
  }
  options.log = [](std::string_view line) {
    if (line.size() > 4096) __builtin_trap();  // a message runs on without end
  };
  return presolveAndPostsolve(lp, options, in, shape);
}

namespace {

// presolve() rejects the LP or runs; the reduced LP must be finite and is
// postsolved from a solution the bytes give.
int presolveAndPostsolve(const qz::LP& lp, const qz::Options& options, Bytes& in,
                         std::uint8_t shape) {
  qz::Presolver presolver(options);
  qz::Outcome outcome = qz::Outcome::none;
  try {
    outcome = presolver.presolve(lp);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) return 0;
  const qz::LP& r = presolver.reduced();
  // The reduced LP is one a solver can take: finite numbers, no bound of
  // +infinity below or -infinity above.
  for (const double c : r.cost)
    if (!std::isfinite(c)) __builtin_trap();
  for (const double v : r.value)
    if (!std::isfinite(v)) __builtin_trap();
  if (!std::isfinite(r.objOffset)) __builtin_trap();
  for (int j = 0; j < r.numCols; ++j)
    if (!(r.colLower[j] < INFINITY && r.colUpper[j] > -INFINITY)) __builtin_trap();
  for (int i = 0; i < r.numRows; ++i)
    if (!(r.rowLower[i] < INFINITY && r.rowUpper[i] > -INFINITY)) __builtin_trap();
  qz::ReducedSolution s;
  for (int j = 0; j < r.numCols; ++j) {
    s.x.push_back(in.value());
    s.reducedCost.push_back(in.value());
    s.colStatus.push_back(static_cast<qz::BasisStatus>(in.small(3)));
  }
  for (int i = 0; i < r.numRows; ++i) {
    s.rowDual.push_back(in.value());
    s.rowStatus.push_back(static_cast<qz::BasisStatus>(in.small(3)));
  }
  if (shape & 128) s.x.push_back(0.0);  // a value too many
  try {
    const qz::Solution full = presolver.postsolve(s);
    if (full.x.size() != static_cast<std::size_t>(lp.numCols) ||
        full.rowDual.size() != static_cast<std::size_t>(lp.numRows))
      __builtin_trap();  // postsolve answered for another LP
  } catch (const std::invalid_argument&) {
  }
  return 0;
}

}  // namespace
