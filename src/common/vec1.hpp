// 1-based views over the caller's arrays.
#pragma once

#include <cstring>
#include <type_traits>

namespace qz::detail {

// Entry i is base[i - 1], so the model's 1-based indices read as written.
template <class T>
class Vec1 {
 public:
  Vec1() = default;
  explicit Vec1(T* entry1) : base_(entry1) {}
  // A view of int converts to a view of const int.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Vec1(const Vec1<U>& other) : base_(other.data()) {}
  T& operator[](int i) const { return base_[i - 1]; }
  // offset(n)[i] is the entry n + i of this view (the row half of an item array).
  Vec1 offset(int k) const { return Vec1(base_ + k); }
  T* data() const { return base_; }

 private:
  T* base_ = nullptr;
};

// Several driver work arrays are declared as doubles by the interface but hold
// int counters in some procedures. This is the one place that reinterprets that
// storage: every load and store goes through memcpy, so the compiler never sees
// an int lvalue aliasing a double object. Entry i uses the first four bytes of
// the double slot i, so an overlay over k doubles holds exactly k counters.
class IntSlots {
 public:
  class Ref {
   public:
    explicit Ref(double* slot) : slot_(slot) {}
    operator int() const {
      int v;
      std::memcpy(&v, slot_, sizeof v);
      return v;
    }
    Ref& operator=(int v) {
      std::memcpy(slot_, &v, sizeof v);
      return *this;
    }
    Ref& operator=(const Ref& o) { return *this = static_cast<int>(o); }
    Ref& operator+=(int d) { return *this = static_cast<int>(*this) + d; }
    Ref& operator-=(int d) { return *this = static_cast<int>(*this) - d; }

   private:
    double* slot_;
  };

  IntSlots() = default;
  explicit IntSlots(double* entry1) : base_(entry1) {}
  Ref operator[](int i) const { return Ref(base_ + (i - 1)); }
  IntSlots offset(int k) const { return IntSlots(base_ + k); }

 private:
  double* base_ = nullptr;
};

static_assert(sizeof(int) <= sizeof(double), "an int counter must fit a double slot");

}  // namespace qz::detail
