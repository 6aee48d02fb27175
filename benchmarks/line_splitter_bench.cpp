// Console input without a line end, in the pieces the POSIX host reads: the time per
// byte ("ns_per_byte") stays the same however long the line grows.
#include <benchmark/benchmark.h>

#include <string>

#include "host/line_splitter.h"

namespace {

void BM_EndlessLine(benchmark::State& state) {
  const std::string piece(4096, 'x');
  const auto total = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    host::LineSplitter<char> s;
    for (std::size_t fed = 0; fed < total; fed += piece.size()) {
      s.Append(piece.data(), piece.size());
      benchmark::DoNotOptimize(s.TakeLine());
    }
    s.Append("\n", 1);
    benchmark::DoNotOptimize(s.TakeLine());
  }
  state.counters["ns_per_byte"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(total),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EndlessLine)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 64 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
