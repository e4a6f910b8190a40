// The random stream of the random LPs: the same seed gives the same numbers
// on every run and platform.
#pragma once

#include <cmath>
#include <cstdint>

namespace qzrandom {

// splitmix64: small, fast, and the same stream everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  // A number in [lo, hi] on a grid of 1/8, so that sums of a few stay exact.
  double nice(double lo, double hi) { return std::round((lo + (hi - lo) * unit()) * 8.0) / 8.0; }
  double sign() { return chance(0.5) ? 1.0 : -1.0; }

 private:
  std::uint64_t state_;
};

}  // namespace qzrandom
