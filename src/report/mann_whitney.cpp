#include "report/mann_whitney.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace report {
namespace {

// The pooled values' ranks, doubled so that a tie's mean rank stays a whole number.
struct Ranks {
  std::vector<std::int64_t> doubled;  // of every pooled value, the first sample's first
  std::int64_t first_sum = 0;         // the first sample's doubled rank sum
  double tie_term = 0;                // the sum of t^3 - t over the groups of t tied values
  bool all_tied = false;
};

Ranks Rank(std::span<const double> first, std::span<const double> second) {
  const std::size_t n = first.size() + second.size();
  std::vector<std::pair<double, std::size_t>> pooled;  // value, index among the pooled
  pooled.reserve(n);
  for (double x : first) pooled.emplace_back(x, pooled.size());
  for (double y : second) pooled.emplace_back(y, pooled.size());
  std::sort(pooled.begin(), pooled.end());

  Ranks ranks;
  ranks.doubled.resize(n);
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && pooled[end].first == pooled[begin].first) ++end;
    // Ranks begin+1 .. end: their mean doubled is begin + 1 + end.
    for (std::size_t i = begin; i < end; ++i) {
      ranks.doubled[pooled[i].second] = static_cast<std::int64_t>(begin + 1 + end);
    }
    const double t = static_cast<double>(end - begin);
    ranks.tie_term += t * t * t - t;
    ranks.all_tied = begin == 0 && end == n;
    begin = end;
  }
  for (std::size_t i = 0; i < first.size(); ++i) ranks.first_sum += ranks.doubled[i];
  return ranks;
}

// The share of the ways to choose n1 of the pooled values whose doubled rank sum lies at
// least as far from its mean as `observed`.  ways[k][s]: the ways to choose k of the values
// seen so far with doubled rank sum s (whole numbers, kept exactly in a double up to 2^53).
double ExactP(const std::vector<std::int64_t>& doubled, std::size_t n1, std::int64_t observed) {
  const std::size_t n = doubled.size();
  const auto most = static_cast<std::size_t>(2 * n * n1);  // no doubled rank exceeds 2n
  std::vector<std::vector<double>> ways(n1 + 1, std::vector<double>(most + 1, 0.0));
  ways[0][0] = 1;
  for (std::size_t seen = 0; seen < n; ++seen) {
    const auto d = static_cast<std::size_t>(doubled[seen]);
    for (std::size_t k = std::min(seen + 1, n1); k >= 1; --k) {
      for (std::size_t s = most; s >= d; --s) ways[k][s] += ways[k - 1][s - d];
    }
  }
  const auto mean = static_cast<std::int64_t>(n1 * (n + 1));
  const std::int64_t distance = observed > mean ? observed - mean : mean - observed;
  double as_far = 0;
  double all = 0;
  for (std::size_t s = 0; s <= most; ++s) {
    all += ways[n1][s];
    const auto from_mean = static_cast<std::int64_t>(s) - mean;
    if (from_mean >= distance || -from_mean >= distance) as_far += ways[n1][s];
  }
  return std::min(1.0, as_far / all);
}

double NormalP(double u, double n1, double n2, double tie_term) {
  const double n = n1 + n2;
  const double variance = n1 * n2 / 12.0 * ((n + 1) - tie_term / (n * (n - 1)));
  if (!(variance > 0)) return 1;
  const double z = std::max(0.0, std::abs(u - n1 * n2 / 2) - 0.5) / std::sqrt(variance);
  return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
}

}  // namespace

UTest MannWhitney(std::span<const double> first, std::span<const double> second, UMethod method) {
  UTest test;
  const std::size_t n1 = first.size();
  const std::size_t n2 = second.size();
  test.exact =
      method == UMethod::kExact || (method == UMethod::kAutomatic && n1 + n2 <= kMostExactValues);
  if (n1 == 0 || n2 == 0) return test;
  const Ranks ranks = Rank(first, second);
  test.u = static_cast<double>(ranks.first_sum) / 2 - static_cast<double>(n1 * (n1 + 1)) / 2;
  if (ranks.all_tied) return test;
  test.p = test.exact
               ? ExactP(ranks.doubled, n1, ranks.first_sum)
               : NormalP(test.u, static_cast<double>(n1), static_cast<double>(n2), ranks.tie_term);
  return test;
}

}  // namespace report
