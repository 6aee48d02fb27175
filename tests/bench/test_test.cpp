#include <gtest/gtest.h>

#include <vector>

#include "bench/test.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"

namespace {

using testing_support::ProgramScope;

struct RunTimes {
  rt::TimeOfDay begin, end;
};

rt::TimeOfDay At(int h, int m, int s, int c) {
  return {static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
          static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(c)};
}

// A run of `hundredths` starting at 10:00:00.00.
RunTimes Lasting(int hundredths) {
  return {At(10, 0, 0, 0), At(10, 0, hundredths / 100, hundredths % 100)};
}

// Runs TEST with the workload taking no time and the clock giving `runs`; returns the
// figure of the average line.
class TestRun : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = quorvel::Workload;
    quorvel::Workload = [] {};
  }
  void TearDown() override { quorvel::Workload = saved_; }

  std::string Figure(const std::vector<RunTimes>& runs, std::uint16_t cores) {
    quorvel::HE = cores;
    for (const auto& r : runs) {
      scope_.host.clock.push_back(r.begin);
      scope_.host.clock.push_back(r.end);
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
  const Case cases[] = {
      {std::vector<RunTimes>(10, Lasting(1337)), 4, "  3.09", 3.09},  // not 3.34
      {mixed, 1, "  2.00", 2.00},                                     // 2.5 goes to 2
      {std::vector<RunTimes>(10, Lasting(105)), 1, "  1.05", 1.05},
      {std::vector<RunTimes>(10, Lasting(205)), 2, "  1.02", 1.02},  // 2.5 hundredths go to 2
      {std::vector<RunTimes>(10, Lasting(304)), 8, "  0.00", 0.0},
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
      // The clock set back during the run: nothing can be told, the run counts as 0.
      {{At(12, 0, 0, 50), At(12, 0, 0, 40)}, "  0.00"},
      {{At(2, 30, 0, 0), At(1, 30, 5, 0)}, "  0.00"},  // daylight-saving time ends
      {{At(15, 0, 0, 0), At(14, 59, 59, 99)}, "  0.00"},
      // Set forward past what a run's time can hold: the longest it can.
      {{At(1, 0, 0, 0), At(11, 0, 0, 25)}, "  32767.25"},
      {{At(20, 0, 0, 0), At(5, 6, 7, 0)}, "  32767.00"},  // across midnight, as long as fits
  };
  for (const auto& c : cases) {
    scope_.host.output.clear();
    EXPECT_EQ(Figure(std::vector<RunTimes>(10, c.run), 1), c.figure);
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
