// The whole program, driven through the in-memory console, with the real command
// interpreter stand-in doing the file chores.
#include <gtest/gtest.h>

#include "bench/test.h"
#include "host/codes.h"
#include "main/program.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"
#include "support/work_dir.h"

namespace {

using testing_support::ProgramScope;
using testing_support::Stopped;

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
  ProgramScope scope_;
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
    EXPECT_EQ(s.code, host::kBadNumber);
    EXPECT_EQ(s.report.size(), 5u);  // the menu twice, START and main, then the empty line
  }
}

TEST_F(ProgramTest, InputEndingAtTheMenuStopsWith100) {
  scope_.host.input = {};
  try {
    quorvel::RunProgram();
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, host::kInputEnded);
  }
}

}  // namespace
