#pragma once

#include <cstdint>

#include "rt/checked.h"
#include "rt/runerror.h"
#include "state/state.h"

namespace quorvel {

// The workload: drives a copy of NUM[1..N] through a cycle of adjacent swaps, comparing
// the whole copy with NUM after every swap, until the two are equal again.  N must lie
// in 2..kWorkloadRoom.  Its running time is its only product.
void YUNSUAN();

// What a watcher of the kernel sees; YUNSUAN itself watches nothing, and the calls
// vanish from its code.
struct Unwatched {
  void Swapped(const rt::Array<std::int32_t, 1, kWorkloadRoom>&) {}
  void Compared(bool) {}
};

// The kernel, with `watch` told of the copy after every swap and of every comparison's
// outcome.
//
// Every step is real work that the benchmark times: the copy at every call, every swap,
// and after each swap the comparison of all N positions in ascending order.  Each index
// is bounds-tested and each counter step overflow-tested where it happens (rt::Array
// and rt::Add hide their operands from the optimiser, so no test is dropped), and the
// flag lives in volatile storage, so no comparison can be cut short or skipped.
//
// What it costs is the machine's, not the compiler's: g++ and clang++ make the same 16
// instructions of each comparison (N is read once, where clang++ would read it from
// memory at every comparison, and rt::Array's test takes one shape in both), and
// yunsuan.cpp is built with its loops aligned to 64 bytes, so that the comparison loop
// (about 50 bytes) lies in one cache line wherever the linker puts the kernel.
template <class Watch>
void Kernel(Watch& watch) {
  rt::Array<std::int32_t, 1, kWorkloadRoom> TEMP{rt::kNoInit};
  const std::int32_t n = N;
  if (n < 2) rt::RunError(host::kRangeError);  // the swaps would never wrap

  for (std::int32_t i = 1; i <= n; i = rt::Add(i, 1)) TEMP[i] = NUM[i];

  std::int32_t T = 0;
  for (;;) {
    T = rt::Add(T, 1);
    volatile bool FS = true;

    const std::int32_t TN = TEMP[T];
    TEMP[T] = TEMP[rt::Add(T, 1)];
    TEMP[rt::Add(T, 1)] = TN;
    watch.Swapped(TEMP);

    if (rt::Add(T, 1) == n) T = 0;

    for (std::int32_t L = 1; L <= n; L = rt::Add(L, 1)) {
      if (TEMP[L] != NUM[L]) FS = false;
    }
    watch.Compared(FS);
    if (FS) return;
  }
}

}  // namespace quorvel
