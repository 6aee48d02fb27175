#include "report/mann_whitney.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using report::MannWhitney;
using report::UMethod;

std::vector<double> Sequence(int n, double from, double step) {
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(from + step * i);
  return values;
}

// Every first-sample value below every second-sample value: of the C(n1+n2, n1) equally
// likely splits, only this one and its mirror image lie this far out.
GTEST_TEST(MannWhitney, CompleteSeparationHasTheClosedFormP) {
  struct Case {
    int n;
    double p;
  };
  for (const Case& c :
       {Case{3, 2.0 / 20}, Case{4, 2.0 / 70}, Case{5, 2.0 / 252}, Case{10, 2.0 / 184756}}) {
    SCOPED_TRACE(c.n);
    const std::vector<double> low = Sequence(c.n, 1, 1);
    const std::vector<double> high = Sequence(c.n, 100, 1);
    const report::UTest below = MannWhitney(low, high);
    EXPECT_TRUE(below.exact);
    EXPECT_EQ(below.u, 0);
    EXPECT_DOUBLE_EQ(below.p, c.p);
    const report::UTest above = MannWhitney(high, low);
    EXPECT_EQ(above.u, c.n * c.n);
    EXPECT_DOUBLE_EQ(above.p, c.p);
  }
}

// Samples of n1 and n2 distinct values whose U (pairs with the first's value above the
// second's) is u: the second sample is 10, 20, ..., and each first value lies just above
// one of them.
std::vector<double> FirstWithU(int n1, int n2, int u) {
  std::vector<double> first;
  for (int i = 0; i < n1; ++i) {
    const int above = std::min(u, n2);
    u -= above;
    first.push_back(10.0 * above + 5 + 0.1 * i);
  }
  return first;
}

// The published critical values of U for a two-sided test at the 0.05 level: U at the
// critical value is significant, one more is not.  The exact distribution must give them;
// at 20 and 20 the normal approximation gives the same.
GTEST_TEST(MannWhitney, PublishedCriticalValuesOfU) {
  struct Case {
    int n1, n2, critical;
    UMethod method;
  };
  const Case cases[] = {
      {3, 7, 1, UMethod::kAutomatic},    {4, 8, 4, UMethod::kAutomatic},
      {5, 5, 2, UMethod::kAutomatic},    {5, 8, 6, UMethod::kAutomatic},
      {6, 6, 5, UMethod::kAutomatic},    {7, 7, 8, UMethod::kAutomatic},
      {8, 8, 13, UMethod::kAutomatic},   {9, 9, 17, UMethod::kAutomatic},
      {10, 10, 23, UMethod::kAutomatic}, {20, 20, 127, UMethod::kExact},
      {20, 20, 127, UMethod::kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.n1 << " and " << c.n2 << ", method " << static_cast<int>(c.method));
    const std::vector<double> second = Sequence(c.n2, 10, 10);
    const report::UTest at = MannWhitney(FirstWithU(c.n1, c.n2, c.critical), second, c.method);
    EXPECT_EQ(at.u, c.critical);
    EXPECT_LE(at.p, 0.05);
    const report::UTest beyond =
        MannWhitney(FirstWithU(c.n1, c.n2, c.critical + 1), second, c.method);
    EXPECT_EQ(beyond.u, c.critical + 1);
    EXPECT_GT(beyond.p, 0.05);
    // The test is two-sided: the mirror image, U = n1 n2 - critical, as significant.
    const report::UTest mirror =
        MannWhitney(FirstWithU(c.n1, c.n2, c.n1 * c.n2 - c.critical), second, c.method);
    EXPECT_DOUBLE_EQ(mirror.p, at.p);
  }
}

GTEST_TEST(MannWhitney, PValuesAtTwentyAndTwentyMatchTheExactAndTheApproximateDistribution) {
  const std::vector<double> second = Sequence(20, 10, 10);
  const std::vector<double> first = FirstWithU(20, 20, 127);
  // P(U <= 127) doubled: 6,833,081,486 / 137,846,528,820 of the splits.
  EXPECT_NEAR(MannWhitney(first, second, UMethod::kExact).p, 0.0490903, 1e-7);
  // z = (|127 - 200| - 1/2) / sqrt(20 * 20 * 41 / 12).
  EXPECT_NEAR(MannWhitney(first, second, UMethod::kNormal).p, 0.0498637, 1e-7);
}

// The two-sided p-value of `first` against `second` by brute force: every split of the
// pooled values into samples of their sizes, U counted pair by pair (a tie 1/2).
double BruteForceP(const std::vector<double>& first, const std::vector<double>& second) {
  std::vector<double> pooled = first;
  pooled.insert(pooled.end(), second.begin(), second.end());
  const std::size_t n = pooled.size();
  const auto u_of = [&](std::uint32_t mask) {
    double u = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if ((mask >> i & 1) && !(mask >> j & 1)) {
          u += pooled[i] > pooled[j] ? 1 : pooled[i] == pooled[j] ? 0.5 : 0;
        }
      }
    }
    return u;
  };
  const double mean = static_cast<double>(first.size() * second.size()) / 2;
  const double observed = std::abs(u_of((1u << first.size()) - 1) - mean);
  double as_far = 0;
  double all = 0;
  for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (static_cast<std::size_t>(std::popcount(mask)) != first.size()) continue;
    ++all;
    if (std::abs(u_of(mask) - mean) >= observed - 1e-9) ++as_far;
  }
  return as_far / all;
}

// Run times counted in hundredths tie often; the exact distribution keeps the ties as
// they are.
GTEST_TEST(MannWhitney, ExactPWithTiesMatchesEverySplitCounted) {
  struct Case {
    std::vector<double> first, second;
  };
  const Case cases[] = {
      {{0.68, 0.68, 0.69, 0.70, 0.68}, {0.69, 0.70, 0.70, 0.71, 0.69}},
      {{0.68, 0.68, 0.68, 0.68, 0.69, 0.68}, {0.68, 0.69, 0.69, 0.69, 0.69, 0.70, 0.69}},
      {{1, 2, 2, 2, 3, 3, 4}, {2, 3, 3, 3, 4, 4, 5, 5}},
      {{5, 5, 5}, {5, 5, 6, 5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.first) + " against " + testing::PrintToString(c.second));
    const report::UTest test = MannWhitney(c.first, c.second);
    EXPECT_TRUE(test.exact);
    EXPECT_NEAR(test.p, BruteForceP(c.first, c.second), 1e-12);
  }
}

GTEST_TEST(MannWhitney, AllValuesEqualOrASampleEmptyGivesOne) {
  const std::vector<double> same(10, 0.68);
  const std::vector<double> many(70, 0.68);
  const std::vector<double> none;
  EXPECT_EQ(MannWhitney(same, same).p, 1);
  EXPECT_EQ(MannWhitney(many, many).p, 1);  // by the approximation, whose variance is 0
  EXPECT_EQ(MannWhitney(same, none).p, 1);
  EXPECT_EQ(MannWhitney(none, same).p, 1);
}

GTEST_TEST(MannWhitney, BeyondSixtyValuesTheApproximationTakesOver) {
  const std::vector<double> thirty = Sequence(30, 1, 1);
  const std::vector<double> thirty_one = Sequence(31, 0.5, 1);
  EXPECT_TRUE(MannWhitney(thirty, thirty).exact);
  const report::UTest approximate = MannWhitney(thirty, thirty_one);
  EXPECT_FALSE(approximate.exact);
  // Interleaved samples: U close to its mean, the approximation close to the exact.
  EXPECT_NEAR(approximate.p, MannWhitney(thirty, thirty_one, UMethod::kExact).p, 0.005);
  EXPECT_GT(approximate.p, 0.8);
}

// Two sets of ten run times from the same clock, in hundredths with many ties: at the
// 0.05 level no more than about one pair in twenty may come out significant.  Runs 0.02 s
// apart, with values over a span of 0.03 s, do in about four pairs of five.
GTEST_TEST(MannWhitney, RunTimesOfOneClockAreSignificantAtMostAtTheLevel) {
  std::mt19937 random(20261213);
  const auto runs = [&](double from) {
    std::vector<double> seconds;
    for (int i = 0; i < 10; ++i) seconds.push_back(from + 0.01 * static_cast<double>(random() % 4));
    return seconds;
  };
  const int pairs = 400;
  int same_significant = 0;
  int apart_significant = 0;
  for (int i = 0; i < pairs; ++i) {
    if (MannWhitney(runs(0.68), runs(0.68)).p <= 0.05) ++same_significant;
    if (MannWhitney(runs(0.68), runs(0.70)).p <= 0.05) ++apart_significant;
  }
  // Binomial(400, 0.05) stays below 31 but in about one case in a hundred; a one-sided
  // p-value halved, or ties counted as a difference, doubles the share.
  EXPECT_LE(same_significant, 30);
  EXPECT_GE(apart_significant, pairs * 3 / 4);
}

}  // namespace
