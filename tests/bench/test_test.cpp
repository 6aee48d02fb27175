#include <gtest/gtest.h>

#include <vector>

#include "bench/test.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"

namespace {

using testing_support::ProgramScope;

struct RunTimes {
  host::TimeOfDay begin, end;
};

host::TimeOfDay At(int h, int m, int s, int c) {
  return {static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
          static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(c)};
}

// A run of `hundredths` starting at 10:00:00.00.
RunTimes Lasting(int hundredths) {
  return {At(10, 0, 0, 0), At(10, 0, hundredths / 100, hundredths % 100)};
}

// The time of day's account of a run, in milliseconds: a run that ends "before" it
// began went across midnight.
std::int64_t ToldMilliseconds(const RunTimes& r) {
  const auto of_day = [](const host::TimeOfDay& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t{1000} + t.hundredths * 10;
  };
  const std::int64_t told = of_day(r.end) - of_day(r.begin);
  return told < 0 ? told + 86400000 : told;
}

// Runs TEST with the workload taking no time and the clock giving `runs`; returns the
// figure of the average line.  Unless the test gave the steady clock's readings, the
// steady clock agrees with the time of day about every run.
class TestRun : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = quorvel::Workload;
    quorvel::Workload = [] {};
  }
  void TearDown() override { quorvel::Workload = saved_; }

  std::string Figure(const std::vector<RunTimes>& runs, std::uint16_t cores) {
    quorvel::HE = cores;
    const bool agreeing = scope_.host.steady.empty();
    std::int64_t steady = 0;
    for (const auto& r : runs) {
      scope_.host.clock.push_back(r.begin);
      scope_.host.clock.push_back(r.end);
      if (agreeing) {
        scope_.host.steady.push_back(steady);
        steady += ToldMilliseconds(r);
        scope_.host.steady.push_back(steady);
      }
    }
    scope_.host.input = {"n", ""};  // the save prompt, then Enter
    quorvel::TEST();
    const std::string& out = scope_.host.output;
    const auto label = out.find(txt::AVG_LABEL);
    EXPECT_NE(label, std::string::npos);
    const auto from = label + txt::AVG_LABEL.size();
    const auto to = out.find(txt::SECONDS, from);
    return out.substr(from, to - from);
  }

  ProgramScope scope_;
  void (*saved_)() = nullptr;
};

TEST_F(TestRun, WorkedAverages) {
  struct Case {
    std::vector<RunTimes> runs;
    std::uint16_t cores;
    const char* figure;
    double timeclass;
  };
  const std::vector<RunTimes> mixed{Lasting(200), Lasting(200), Lasting(200), Lasting(200),
                                    Lasting(200), Lasting(300), Lasting(300), Lasting(300),
                                    Lasting(300), Lasting(300)};
  // The whole run time is averaged: the whole seconds' fractions count.
  const Case cases[] = {
      {std::vector<RunTimes>(10, Lasting(1337)), 4, "  3.34", 3.34},  // 334.25 hundredths
      {std::vector<RunTimes>(10, Lasting(100)), 2, "  0.50", 0.50},
      {mixed, 1, "  2.50", 2.50},
      {std::vector<RunTimes>(10, Lasting(105)), 1, "  1.05", 1.05},
      {std::vector<RunTimes>(10, Lasting(205)), 2, "  1.02", 1.02},  // 102.5 goes to 102
      {std::vector<RunTimes>(10, Lasting(215)), 2, "  1.08", 1.08},  // 107.5 goes to 108
      {std::vector<RunTimes>(10, Lasting(304)), 8, "  0.38", 0.38},
      {std::vector<RunTimes>(10, Lasting(3)), 8, "  0.00", 0.0},  // 0.375 goes to 0
      {std::vector<RunTimes>(10, Lasting(73)), 1, "  0.73", 0.73},
      // The longest runs the figures hold, on one core: no overflow on the way.
      {std::vector<RunTimes>(10, {At(1, 0, 0, 0), At(11, 0, 0, 99)}), 1, "  32767.99", 32767.99},
  };
  for (const auto& c : cases) {
    scope_.host.output.clear();
    quorvel::ResetState();
    EXPECT_EQ(Figure(c.runs, c.cores), c.figure);
    EXPECT_EQ(quorvel::TIMECLASS, c.timeclass);
  }
}

TEST_F(TestRun, ElapsedTimeOfOneRun) {
  struct Case {
    RunTimes run;
    const char* figure;
  };
  const Case cases[] = {
      {{At(10, 59, 58, 90), At(11, 0, 3, 10)}, "  4.20"},
      {{At(12, 0, 0, 50), At(12, 0, 0, 50)}, "  0.00"},  // equal hundredths: no borrow
      {{At(12, 0, 0, 99), At(12, 0, 1, 0)}, "  0.01"},
      {{At(9, 59, 59, 0), At(10, 0, 1, 0)}, "  2.00"},
      {{At(23, 59, 59, 50), At(0, 0, 1, 20)}, "  1.70"},  // across midnight: a day added
      {{At(23, 59, 59, 99), At(0, 0, 0, 0)}, "  0.01"},
      // The time of day going back, with the steady clock agreeing: nothing can be told,
      // the run counts as 0.
      {{At(12, 0, 0, 50), At(12, 0, 0, 40)}, "  0.00"},
      {{At(2, 30, 0, 0), At(1, 30, 5, 0)}, "  0.00"},
      {{At(15, 0, 0, 0), At(14, 59, 59, 99)}, "  0.00"},
      // Longer than a run's time can hold: the longest it can.
      {{At(1, 0, 0, 0), At(11, 0, 0, 25)}, "  32767.25"},
      {{At(20, 0, 0, 0), At(5, 6, 7, 0)}, "  32767.00"},  // across midnight, as long as fits
  };
  for (const auto& c : cases) {
    scope_.host.output.clear();
    EXPECT_EQ(Figure(std::vector<RunTimes>(10, c.run), 1), c.figure);
  }
}

// The steady clock tells how long a run took where the time of day was set or jumped
// during it: the two disagree by more than a minute.  Otherwise, and where the steady
// clock went back, the time of day counts.
TEST_F(TestRun, ClockSetOrJumpedDuringARun) {
  struct Case {
    RunTimes run;
    std::int64_t steady_ms;  // what the steady clock tells of the run
    const char* figure;
  };
  const Case cases[] = {
      {{At(1, 59, 59, 0), At(3, 0, 1, 0)}, 2000, "  2.00"},           // daylight-saving time begins
      {{At(2, 59, 59, 0), At(2, 0, 1, 0)}, 2000, "  2.00"},           // and ends
      {{At(0, 0, 10, 0), At(23, 59, 5, 0)}, 5000, "  5.00"},          // set back across midnight
      {{At(1, 0, 0, 0), At(11, 0, 0, 25)}, 250, "  0.25"},            // set forward 10 hours
      {{At(12, 0, 0, 50), At(12, 0, 0, 40)}, 1234, "  1.23"},         // set back a little
      {{At(10, 0, 0, 0), At(10, 1, 1, 0)}, 1000, "  61.00"},          // a minute apart: agreed
      {{At(10, 0, 0, 0), At(10, 1, 1, 1)}, 1000, "  1.00"},           // a minute and 0.01 s
      {{At(10, 0, 1, 0), At(10, 0, 0, 0)}, 61001, "  61.00"},         // set back a second
      {{At(23, 59, 59, 50), At(0, 0, 1, 20)}, 1700, "  1.70"},        // midnight: agreed
      {{At(10, 0, 0, 0), At(10, 0, 0, 50)}, 40000000, "  32767.00"},  // as long as fits
      // the steady clock went back: by 1 ms, by 200 s, by 41 hours
      {{At(10, 0, 0, 0), At(10, 1, 1, 0)}, -1, "  61.00"},
      {{At(10, 0, 0, 0), At(10, 0, 0, 75)}, -200000, "  0.75"},
      {{At(10, 0, 0, 0), At(10, 0, 0, 75)}, -150000000, "  0.75"},
  };
  for (const auto& c : cases) {
    scope_.host.output.clear();
    for (std::int64_t j = 0; j < 10; ++j) {
      scope_.host.steady.push_back(j * 100000000);
      scope_.host.steady.push_back(j * 100000000 + c.steady_ms);
    }
    EXPECT_EQ(Figure(std::vector<RunTimes>(10, c.run), 1), c.figure) << c.steady_ms;
  }
}

TEST_F(TestRun, ScreenLines) {
  Figure(std::vector<RunTimes>(10, Lasting(105)), 1);
  std::string want = std::string(txt::TEST_WARN) + "\r\n\r\n";
  for (int j = 1; j <= 10; ++j) {
    want += std::string(txt::TEST_RUN_PRE) + std::to_string(j) + std::string(txt::TEST_RUN_POST) +
            "\r\n";
  }
  want += "\r\n" + std::string(txt::TEST_DONE) + "\r\n\r\n" + std::string(txt::AVG_LABEL) +
          "  1.05" + std::string(txt::SECONDS) + "\r\n";
  EXPECT_EQ(scope_.host.output.substr(0, want.size()), want);
  // CLASS follows at once with the score for that average, and reads the save answer.
  EXPECT_EQ(scope_.host.output.substr(want.size(), txt::SCORE_LABEL.size()), txt::SCORE_LABEL);
  EXPECT_NE(scope_.host.output.find(std::string(txt::SAVE_PROMPT) + "n\r\n"), std::string::npos);
  const std::string closing = "\r\n\r\n" + std::string(txt::PRESS_ENTER) + "\r\n";
  EXPECT_NE(scope_.host.output.find(closing, want.size() - 2), std::string::npos);
  EXPECT_EQ(quorvel::N, 1000);
  EXPECT_EQ(quorvel::NUM[1000], 1000);
}

TEST_F(TestRun, NoCoresDeclaredRunsNothingAndSaysHowToMendIt) {
  quorvel::HE = 0;
  scope_.host.input = {""};
  quorvel::TEST();
  const std::string& out = scope_.host.output;
  EXPECT_NE(out.find(txt::ZERO_CORES_1), std::string::npos);
  EXPECT_NE(out.find(txt::PRESS_ENTER), std::string::npos);
  EXPECT_EQ(out.find(txt::TEST_WARN), std::string::npos);
  EXPECT_TRUE(scope_.host.input.empty());  // Enter was read
}

}  // namespace
