// The two-sided Mann-Whitney U test: do two sets of run times come from the same
// distribution, or does one tend to lie above the other?
#pragma once

#include <cstddef>
#include <span>

namespace report {

// How the p-value is found.  kAutomatic: exactly up to kMostExactValues values in all,
// by the normal approximation beyond.
enum class UMethod { kAutomatic, kExact, kNormal };

// The most values of both samples together for which kAutomatic counts the exact
// distribution (its table grows with the square of the count).
inline constexpr std::size_t kMostExactValues = 60;

struct UTest {
  double u = 0;       // pairs (x of the first, y of the second) with x > y, a tie counting 1/2
  double p = 1;       // the two-sided p-value
  bool exact = true;  // p from the exact distribution, not the approximation
};

// Tests the first sample against the second.  Tied values take the mean of the ranks they
// share.  Exact: the share of all ways of splitting the pooled values (ties as they are)
// into two samples of these sizes whose rank sum lies at least as far from its mean as the
// one observed.  Normal: the approximation with the variance corrected for ties and a
// continuity correction of 1/2.  An empty sample, or all values equal, gives p = 1.
UTest MannWhitney(std::span<const double> first, std::span<const double> second,
                  UMethod method = UMethod::kAutomatic);

}  // namespace report
