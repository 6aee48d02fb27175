#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/result.h"
#include "report/statistics.h"

namespace {

using report::StatisticsOf;

GTEST_TEST(Statistics, OfKnownSets) {
  struct Case {
    std::vector<double> values;
    double min, median, max, mean, stdev, cv;
  };
  const std::vector<Case> cases{
      // The textbook set: mean 5, sample variance 32/7.
      {{2, 4, 4, 4, 5, 5, 7, 9}, 2, 4.5, 9, 5, std::sqrt(32.0 / 7), std::sqrt(32.0 / 7) / 5},
      // An odd count takes the middle value; the order given does not matter.
      {{3, 1, 2}, 1, 2, 3, 2, 1, 0.5},
      // One value spreads nowhere; a mean of 0 has no cv.
      {{0.73}, 0.73, 0.73, 0.73, 0.73, 0, 0},
      {{0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {{}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    const report::Statistics s = StatisticsOf(c.values);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.max, c.max);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_DOUBLE_EQ(s.stdev, c.stdev);
    EXPECT_DOUBLE_EQ(s.cv, c.cv);
  }
}

GTEST_TEST(Result, MomentsInUtc) {
  EXPECT_EQ(report::IsoUtc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(report::IsoUtc(951782400), "2000-02-29T00:00:00Z");  // a leap day
  EXPECT_EQ(report::IsoUtc(1797186004), "2026-12-13T18:20:04Z");
  EXPECT_EQ(report::IsoUtc(4102444799), "2099-12-31T23:59:59Z");
}

// An untimed test has no score and no grade: null, not a number.
GTEST_TEST(Result, AnUntimedTest) {
  report::TestFigures figures;
  figures.runs.assign(10, {0.0, false});
  const auto object = report::ResultObject(figures);
  EXPECT_TRUE(object["score"].is_null());
  EXPECT_TRUE(object["grade"].is_null());
  EXPECT_EQ(object["bar"], "");
  EXPECT_FALSE(object["disturbed"].get<bool>());
}

}  // namespace
