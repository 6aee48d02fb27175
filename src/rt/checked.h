// Checked integer arithmetic and arrays indexed from a lower bound.
//
// Every index is tested against its bounds (range error 201), every narrowing against
// the target's range (201) and every +, - and x against overflow (215).  Operands pass
// through Opaque() first: it costs no instruction, but the optimiser can no longer
// prove a test redundant and drop it, so each test really runs where it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "rt/runerror.h"

namespace rt {

// Returns `v` unchanged, hiding what the optimiser knows about it.
template <class T>
inline T Opaque(T v) {
  __asm__ volatile("" : "+r"(v));
  return v;
}

[[noreturn]] void RangeError();
[[noreturn]] void OverflowError();

template <class To, class From>
inline To Narrow(From v) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
  if (!std::in_range<To>(v)) RangeError();
  return static_cast<To>(v);
}

template <class T>
inline T Add(T a, T b) {
  T r;
  if (__builtin_add_overflow(Opaque(a), b, &r)) OverflowError();
  return r;
}

template <class T>
inline T Sub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(Opaque(a), b, &r)) OverflowError();
  return r;
}

template <class T>
inline T Mul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(Opaque(a), b, &r)) OverflowError();
  return r;
}

// Tag for an Array whose items are left unset until written.
struct NoInit {};
inline constexpr NoInit kNoInit{};

// A fixed-size array indexed Lo..Hi, every access tested.  Items start out zero (or
// empty), unless the array is made with kNoInit; made so in static storage, it is
// there before the program runs.
template <class T, std::int32_t Lo, std::int32_t Hi>
class Array {
  static_assert(Lo <= Hi);

 public:
  static constexpr std::size_t kSize = static_cast<std::size_t>(Hi - Lo) + 1;

  constexpr Array() : items_{} {}
  explicit Array(NoInit) {}

  template <class I>
  T& operator[](I i) {
    return items_[Slot(i)];
  }
  template <class I>
  const T& operator[](I i) const {
    return items_[Slot(i)];
  }

  void Fill(const T& v) {
    for (auto& item : items_) item = v;
  }

 private:
  // The offset of index `i` from Lo, in unsigned arithmetic of the index's own width
  // (or wider), so that one compare catches both bounds.  The offset is widened to a
  // size_t and hidden again before it is tested, so that the test and the access use
  // that one value: left to itself, one compiler tests the narrow offset and widens it
  // once more after the branch, an instruction per access that another does not spend.
  template <class I>
  static std::size_t Slot(I i) {
    static_assert(std::is_integral_v<I>);
    using U = std::conditional_t<(sizeof(I) <= 4), std::uint32_t, std::uint64_t>;
    const U offset = static_cast<U>(Opaque(i)) - static_cast<U>(Lo);
    const std::size_t slot = Opaque(static_cast<std::size_t>(offset));
    if (slot >= kSize) RangeError();
    return slot;
  }

  T items_[kSize];
};

// A list indexed from 1 whose length the program sets, every access tested.  Its items
// are made at the first access after the length is set, so that a list in static
// storage takes no memory before the program runs; memory that runs out then stops the
// program like any other allocation (rt::StopWhenMemoryRunsOut).
template <class T>
class List {
 public:
  constexpr explicit List(std::size_t size = 0) : size_(size) {}

  std::size_t size() const { return size_; }
  // Makes room for at least `size` items; new ones start out empty.
  void Grow(std::size_t size) {
    if (size > size_) size_ = size;
  }
  // `size` items, every one empty.
  void Clear(std::size_t size) {
    items_.clear();
    size_ = size;
  }

  T& operator[](std::int64_t i) {
    const std::size_t slot = Slot(i);
    if (items_.size() < size_) items_.resize(size_);
    return items_[slot];
  }
  const T& operator[](std::int64_t i) const {
    static const T empty{};
    const std::size_t slot = Slot(i);
    return slot < items_.size() ? items_[slot] : empty;
  }

 private:
  std::size_t Slot(std::int64_t i) const {
    auto offset = static_cast<std::uint64_t>(Opaque(i) - 1);
    if (offset >= size_) RangeError();
    return static_cast<std::size_t>(offset);
  }

  std::size_t size_;      // the length the program set
  std::vector<T> items_;  // the items made so far; up to size_ at the next access
};

}  // namespace rt
