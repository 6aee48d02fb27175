// The workload kernel at N = 1000: 999,000,000 element comparisons per call.  Reports the
// time per comparison ("ns_per_comparison").
#include <benchmark/benchmark.h>

#include "bench/yunsuan.h"
#include "state/state.h"

namespace {

constexpr double kComparisons = 999000000.0;

void BM_Yunsuan(benchmark::State& state) {
  quorvel::N = 1000;
  for (std::int32_t i = 1; i <= 1000; ++i) quorvel::NUM[i] = i;
  for (auto _ : state) {
    quorvel::YUNSUAN();
  }
  state.counters["ns_per_comparison"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kComparisons,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Yunsuan)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
