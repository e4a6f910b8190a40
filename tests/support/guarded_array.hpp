// A caller array for the C interface with guard regions on both sides.
//
// The library receives data(), the address of entry 1. The guards before entry
// 1 and after the last entry hold a fixed bit pattern; guardsIntact() tells
// whether anything was written outside the array (an off-by-one at either end
// of a 1-based loop, or a write past a capacity). Entries are read and written
// 1-based through operator(), which throws std::out_of_range for an index
// outside 1..length, so a test reading the wrong place fails instead of
// reading a guard.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace qztest {

template <class T>
class GuardedArray {
  static_assert(std::is_trivially_copyable_v<T>, "caller arrays hold plain values");

 public:
  static constexpr int kGuard = 16;

  GuardedArray() : GuardedArray(0, T{}) {}
  GuardedArray(int length, T fill) : length_(length < 0 ? 0 : length) {
    storage_.resize(static_cast<std::size_t>(length_) + 2 * kGuard);
    for (int g = 0; g < kGuard; ++g) {
      setGuard(storage_[g]);
      setGuard(storage_[kGuard + length_ + g]);
    }
    for (int i = 1; i <= length_; ++i) (*this)(i) = fill;
  }

  // Entry 1, as the C interface expects it.
  T* data() { return storage_.data() + kGuard; }
  const T* data() const { return storage_.data() + kGuard; }
  int length() const { return length_; }

  T& operator()(int i) { return storage_[index(i)]; }
  const T& operator()(int i) const { return storage_[index(i)]; }

  // Entries 1..length as a vector (element 0 is entry 1).
  std::vector<T> values() const {
    return std::vector<T>(storage_.begin() + kGuard, storage_.begin() + kGuard + length_);
  }

  bool guardsIntact() const {
    for (int g = 0; g < kGuard; ++g)
      if (!isGuard(storage_[g]) || !isGuard(storage_[kGuard + length_ + g])) return false;
    return true;
  }

  // The bytes of entries 1..length, for comparing whole arrays before and after a call.
  void appendBytes(std::vector<unsigned char>& out) const {
    const auto* first = reinterpret_cast<const unsigned char*>(data());
    out.insert(out.end(), first, first + sizeof(T) * static_cast<std::size_t>(length_));
  }

 private:
  std::size_t index(int i) const {
    if (i < 1 || i > length_)
      throw std::out_of_range("entry " + std::to_string(i) + " of an array of " +
                              std::to_string(length_));
    return static_cast<std::size_t>(kGuard + i - 1);
  }

  // The guard pattern repeats one byte, so it has the same meaning for every T.
  static constexpr unsigned char kPattern = 0xA5;
  static void setGuard(T& slot) { std::memset(&slot, kPattern, sizeof(T)); }
  static bool isGuard(const T& slot) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&slot);
    for (std::size_t b = 0; b < sizeof(T); ++b)
      if (bytes[b] != kPattern) return false;
    return true;
  }

  int length_;
  std::vector<T> storage_;
};

}  // namespace qztest
