#include <gtest/gtest.h>

#include "bench/test.h"
#include "main/program.h"
#include "main/state.h"
#include "quorvel_texts.h"
#include "support/work_dir.h"
#include "support/fake_host.h"

namespace {

using testing_support::HostScope;
using testing_support::Stopped;

GTEST_TEST(Menu, ShowsItsLinesAndReadsTheChoice) {
  HostScope scope;
  scope.host.input = {"  3 xyz"};
  quorvel::Menu();
  EXPECT_EQ(quorvel::CHOICE, 3);
  const std::string want = "\r\n" + std::string(txt::MENU_HEAD) + "\r\n" + std::string(txt::MENU_1) +
                           "\r\n" + std::string(txt::MENU_2) + "\r\n" + std::string(txt::MENU_3) +
                           "\r\n\r\n" + std::string(txt::MENU_PROMPT) + "  3 xyz\r\n\r\n";
  EXPECT_EQ(scope.host.output, want);
}

GTEST_TEST(Menu, EntriesAndTheChoiceTheyMake) {
  struct Case {
    std::deque<std::string> input;
    int choice;  // -1: stops with run-time error 106
  };
  const Case cases[] = {
      {{"+1"}, 1},        {{"03"}, 3},         {{"$3"}, 3},          {{"x3"}, 3},
      {{"%10"}, 2},       {{"", "  ", "2"}, 2}, {{"0"}, 0},          {{"65535"}, 65535},
      {{"65536"}, 0},     {{"4294967295"}, 0}, {{"-1"}, -1},         {{"a"}, -1},
      {{"1.0"}, -1},      {{"1a"}, -1},        {{"+"}, -1},          {{"4294967296"}, -1},
  };
  for (const auto& c : cases) {
    HostScope scope;
    scope.host.input = c.input;
    try {
      quorvel::Menu();
      EXPECT_EQ(quorvel::CHOICE, c.choice) << c.input.back();
    } catch (const Stopped& s) {
      EXPECT_EQ(c.choice, -1) << c.input.back();
      EXPECT_EQ(s.code, 106);
    }
  }
}

// The whole program with one core stored, the real command interpreter and the workload
// taking no time.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = quorvel::Workload;
    quorvel::Workload = [] {};
    testing_support::WriteBytes(drive_.DrivePath("cputest.dat"), "1\r\n");
    scope_.host.UseRealInterpreter();
  }
  void TearDown() override { quorvel::Workload = saved_; }
  testing_support::WorkDir drive_;
  HostScope scope_;
  void (*saved_)() = nullptr;
};

TEST_F(ProgramTest, TwoEndsTheLoopWithExitStatusZero) {
  scope_.host.input = {"2"};
  EXPECT_EQ(quorvel::RunProgram(), 0);
  EXPECT_EQ(quorvel::SYSMSGNUM, 1);  // START ran once
  EXPECT_NE(scope_.host.output.find("<CLS>"), std::string::npos);
}

TEST_F(ProgramTest, NumbersNamingNoItemShowTheMenuAgain) {
  scope_.host.input = {"0", "4", "65535", "99999", "2"};
  EXPECT_EQ(quorvel::RunProgram(), 0);
  EXPECT_EQ(quorvel::SYSMSGNUM, 5);
}

TEST_F(ProgramTest, OneRunsTheTestThenTheMenuComesBack) {
  scope_.host.input = {"1", "n", "", "2"};
  EXPECT_EQ(quorvel::RunProgram(), 0);
  EXPECT_NE(scope_.host.output.find(txt::TEST_WARN), std::string::npos);
  EXPECT_EQ(quorvel::SYSMSGNUM, 2);
}

TEST_F(ProgramTest, ABadEntryStopsWith106) {
  scope_.host.input = {"1a"};
  try {
    quorvel::RunProgram();
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, 106);
    EXPECT_EQ(s.report.size(), 4u);  // the menu, START and main, then the empty line
  }
}

TEST_F(ProgramTest, InputEndingAtTheMenuStopsWith100) {
  scope_.host.input = {};
  try {
    quorvel::RunProgram();
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, 100);
  }
}

}  // namespace
