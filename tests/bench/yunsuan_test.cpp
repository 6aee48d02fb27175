/*
 * Checks the workload kernel against a reference ordering held in NUM[1..N]. Kernel swaps elements
 * of a fresh copy, reports the copy after each swap through Swapped and each comparison with the
 * reference through Compared, and stops once the copy matches the reference. The tests trace the
 * copies for two and three elements, count N·(N−1) swaps for 1000, show an early stop when
 * repeated values match at once, and check that YUNSUAN rejects sizes 0, 1 and 10001 with stop
 * code 201.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bench/yunsuan.h"
#include "state/state.h"
#include "support/program_scope.h"

namespace {

using quorvel::N;
using quorvel::NUM;
using testing_support::ProgramScope;

// Records the copy after every swap and counts the comparisons.
struct Recorder {
  // One entry per Swapped call, holding elements 1 to N of the copy at that moment, since the
  // arrays are indexed from 1 like NUM.
  std::vector<std::vector<std::int32_t>> copies;
  std::vector<bool> outcomes;
  void Swapped(const rt::Array<std::int32_t, 1, quorvel::kWorkloadRoom>& temp) {
    std::vector<std::int32_t> copy;
    for (std::int32_t i = 1; i <= N; ++i) copy.push_back(temp[i]);
    copies.push_back(copy);
  }
  void Compared(bool equal) { outcomes.push_back(equal); }
};

// Makes the reference the identity 1..n, so the traced copies can be read as orderings of the
// first n numbers.
void SetReference(std::int32_t n) {
  N = n;
  for (std::int32_t i = 1; i <= n; ++i) NUM[i] = i;
}

GTEST_TEST(Yunsuan, TwoElementsSwapTwice) {
  ProgramScope scope;
  SetReference(2);
  Recorder r;
  quorvel::Kernel(r);
  EXPECT_EQ(r.copies, (std::vector<std::vector<std::int32_t>>{{2, 1}, {1, 2}}));
  EXPECT_EQ(r.outcomes, (std::vector<bool>{false, true}));
}

GTEST_TEST(Yunsuan, ThreeElementsRunTheWholeCycle) {
  ProgramScope scope;
  SetReference(3);
  Recorder r;
  quorvel::Kernel(r);
  EXPECT_EQ(r.copies, (std::vector<std::vector<std::int32_t>>{
                          {2, 1, 3}, {2, 3, 1}, {3, 2, 1}, {3, 1, 2}, {1, 3, 2}, {1, 2, 3}}));
  EXPECT_EQ(r.outcomes, (std::vector<bool>{false, false, false, false, false, true}));
}

// For N = 1000 the count is 1000 × 999 = 999000, the same N·(N−1) rule as 2 × 1 and 3 × 2 in the
// smaller tests.
GTEST_TEST(Yunsuan, ThousandElementsSwapNTimesNMinusOneAndLeaveTheReference) {
  ProgramScope scope;
  SetReference(1000);
  struct Counter {
    long swaps = 0;
    void Swapped(const rt::Array<std::int32_t, 1, quorvel::kWorkloadRoom>&) { ++swaps; }
    void Compared(bool) {}
  };
  for (int call = 0; call < 2; ++call) {  // each call starts from a fresh copy
    Counter c;
    quorvel::Kernel(c);
    EXPECT_EQ(c.swaps, 999000);
  }
  EXPECT_EQ(N, 1000);
  for (std::int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(NUM[i], i);
}

// NUM[1] and NUM[2] are equal, so the first swap already gives back the reference and a single
// comparison, true, ends the kernel.
GTEST_TEST(Yunsuan, RepeatedValuesMatchEarly) {
  ProgramScope scope;
  N = 3;
  NUM[1] = 5;
  NUM[2] = 5;
  NUM[3] = 6;
  Recorder r;
  quorvel::Kernel(r);
  EXPECT_EQ(r.outcomes, (std::vector<bool>{true}));
}

GTEST_TEST(Yunsuan, SizesOutsideTheArrayStopWithARangeError) {
  for (std::int32_t n : {1, 0, 10001}) {
    // Each size gets its own scope, so a stopped run leaves nothing behind for the next size.
    ProgramScope scope;
    N = n;
    try {
      quorvel::YUNSUAN();
      ADD_FAILURE() << n;
    } catch (const testing_support::Stopped& s) {
      EXPECT_EQ(s.code, 201) << n;
    }
  }
}

}  // namespace
