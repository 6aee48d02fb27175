// The workload kernel at N = 1000 timed by the steady clock alone, one whole call of
// YUNSUAN after another until SECONDS (default 5) have passed: prints the time per
// comparison of the quickest call and the mean of all.  Every build has it, also one
// without Google Benchmark (the Windows one, run under Wine); the quickest call is the
// figure to compare on a machine that other work disturbs now and then.
//
// usage: yunsuan_clock [SECONDS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/yunsuan.h"
#include "state/state.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  if (argc > 2 || !(seconds > 0)) {
    std::fprintf(stderr, "usage: yunsuan_clock [SECONDS]\n");
    return 2;
  }
  const std::int32_t n = quorvel::kWorkloadSize;
  quorvel::N = n;
  for (std::int32_t i = 1; i <= n; ++i) quorvel::NUM[i] = i;
  const double comparisons = static_cast<double>(n) * (n - 1) * n;  // N after each of N(N-1) swaps

  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::duration<double>;
  const Clock::time_point start = Clock::now();
  Clock::time_point end = start;
  Seconds quickest = Seconds::max();
  long calls = 0;
  do {
    const Clock::time_point before = end;
    quorvel::YUNSUAN();
    end = Clock::now();
    quickest = std::min<Seconds>(quickest, end - before);
    ++calls;
  } while (Seconds(end - start).count() < seconds);
  std::printf("ns_per_comparison quickest %.4f mean %.4f (%ld calls)\n",
              quickest.count() * 1e9 / comparisons,
              Seconds(end - start).count() * 1e9 / (static_cast<double>(calls) * comparisons),
              calls);
  return 0;
}
