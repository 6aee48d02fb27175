// The program asked to end while it waits, while it works, while the interpreter it
// runs writes, and while it saves: by Ctrl-C at its terminal, by a termination request,
// and by its terminal going away.  It ends by the signal, as the system would have ended
// it, and leaves nothing: no scratch folder, no unfinished new file, no interpreter still
// running, the result file old, and the window title given back.  A library preloaded
// into both programs (crash_shim.cpp) holds the write that the signal must interrupt.
#include <signal.h>
#include <sys/types.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/sandbox.h"
#include "e2e/shown.h"
#include "host/codes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Contents;
using testing_support::PtyProcess;
using testing_support::Sandbox;
using testing_support::Shown;

const std::string kMenuPrompt = Shown(txt::MENU_PROMPT);
const std::string kSecondRun = Shown(txt::TEST_RUN_PRE) + "2" + Shown(txt::TEST_RUN_POST);
const std::string kSavePrompt = Shown(txt::SAVE_PROMPT);
const std::string kResultName = Shown(txt::RESULT_FILE);
const std::string kOldResult = "an earlier result\r\n";
const std::string kTitleSaved = "\x1b[22;0t";
const std::string kTitleBack = "\x1b[23;0t";
const std::string kTitleSet = "\x1b]0;Quorvel";

// When the signal comes.
enum class Moment {
  kMenu,      // the menu waits
  kTestRuns,  // the second of the ten timed runs
  kReport,    // the interpreter writes the system-information report, at the first start
  kSave,      // the result file is being written
};

struct EndRow {
  std::string name;
  Moment moment;
  int signal;
  bool typed = false;  // Ctrl-C at the terminal, which every program there gets; else kill()
};

std::ostream& operator<<(std::ostream& os, const EndRow& row) {
  return os << row.name;
}

std::vector<EndRow> EndRows() {
  return {
      {"InterruptAtTheMenu", Moment::kMenu, SIGINT, true},
      {"TerminateAtTheMenu", Moment::kMenu, SIGTERM},
      {"HangUpAtTheMenu", Moment::kMenu, SIGHUP},
      {"InterruptInTheTestRuns", Moment::kTestRuns, SIGINT, true},
      // Both programs get Ctrl-C; a termination request goes to quorvel alone, which ends
      // the interpreter it waits for.
      {"InterruptWhileTheInterpreterWrites", Moment::kReport, SIGINT, true},
      {"TerminateWhileTheInterpreterWrites", Moment::kReport, SIGTERM},
      {"InterruptDuringTheSave", Moment::kSave, SIGINT, true},
      {"TerminateDuringTheSave", Moment::kSave, SIGTERM},
  };
}

// The file the preloaded library holds a write to, for each moment; empty for none.
std::string StalledFile(Moment moment) {
  switch (moment) {
    case Moment::kReport:
      return "/.test.txt.";
    case Moment::kSave:
      return "/." + kResultName + ".";
    default:
      return "";
  }
}

// Waits, reading the terminal, until the log holds the preloaded library's line for a
// write held; the ID of the process it holds, or 0 when the time ran out.
pid_t AwaitStall(PtyProcess& p, const std::string& log, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = testing_support::ReadBytes(log);
    if (text.starts_with("stall:")) return static_cast<pid_t>(std::stol(text.substr(6)));
    p.WaitForQuiet(100ms, 200ms);
  }
  return 0;
}

class Endings : public testing::TestWithParam<EndRow> {};

TEST_P(Endings, TheProgramEndsByTheSignalAndLeavesNothing) {
  const EndRow& row = GetParam();
  Sandbox s;
  testing_support::WriteBytes(s.cwd + "/" + kResultName, kOldResult);
  const std::string log = s.root + "/log";
  std::vector<std::string> env = s.Env();
  env.insert(env.end(), {std::string("LD_PRELOAD=") + QUORVEL_CRASH_SHIM, "QUORVEL_SHIM_LOG=" + log,
                         // the shim comes before the sanitizers' runtime, which is told not to mind
                         "ASAN_OPTIONS=verify_asan_link_order=0"});
  if (const std::string file = StalledFile(row.moment); !file.empty()) {
    env.push_back("QUORVEL_SHIM_STALL=" + file);
  }
  // Before a save the test runs only lead to it: quorvel with an empty workload will do.
  const std::string program = row.moment == Moment::kSave ? "/quorvel-quick" : "/quorvel";
  PtyProcess p({.program = testing_support::BinaryDir() + program, .env = env, .cwd = s.cwd});

  pid_t stalled = 0;
  switch (row.moment) {
    case Moment::kMenu:
      ASSERT_TRUE(p.WaitFor(kMenuPrompt, 30s)) << p.terminal();
      break;
    case Moment::kTestRuns:
      ASSERT_TRUE(p.WaitFor(kMenuPrompt, 30s)) << p.terminal();
      p.Type("1\r");
      ASSERT_TRUE(p.WaitFor(kSecondRun, 120s)) << p.terminal();
      break;
    case Moment::kReport:
      stalled = AwaitStall(p, log, 30s);
      ASSERT_NE(stalled, 0) << p.terminal();
      ASSERT_NE(stalled, p.pid());
      break;
    case Moment::kSave:
      ASSERT_TRUE(p.WaitFor(kMenuPrompt, 30s)) << p.terminal();
      p.Type("1\r");
      ASSERT_TRUE(p.WaitFor(kSavePrompt, 600s)) << p.terminal();
      p.Type("y\r");
      stalled = AwaitStall(p, log, 30s);
      ASSERT_EQ(stalled, p.pid()) << p.terminal();
      break;
  }
  // What is being written is there until the signal comes.
  if (row.moment == Moment::kSave) {
    EXPECT_EQ(Contents(s.cwd).size(), 2u) << testing::PrintToString(Contents(s.cwd));
  }
  if (row.typed) {
    p.Type("\x03");
  } else {
    kill(p.pid(), row.signal);
  }

  EXPECT_EQ(p.Wait(30s), testing_support::KilledBy(row.signal)) << p.terminal();
  EXPECT_EQ(p.standard_output(), "");
  EXPECT_TRUE(p.terminal().starts_with(kTitleSaved + kTitleSet)) << p.terminal();
  EXPECT_TRUE(p.terminal().ends_with(kTitleBack)) << p.terminal();
  EXPECT_EQ(Contents(s.cwd), std::vector<std::string>{kResultName});
  EXPECT_EQ(testing_support::ReadBytes(s.cwd + "/" + kResultName), kOldResult);
  EXPECT_EQ(Contents(s.drive), std::vector<std::string>{"cputest.dat"});
  EXPECT_EQ(Contents(s.tmp), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(s.DataPlace())) << testing::PrintToString(Contents(s.DataPlace()));
  if (row.moment == Moment::kReport) {
    // The interpreter was waited for: no process of that ID is left, not even a zombie.
    EXPECT_EQ(kill(stalled, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Endings, testing::ValuesIn(EndRows()),
                         [](const testing::TestParamInfo<EndRow>& info) {
                           return info.param.name;
                         });

// The window title is saved before the title batch sets it, and given back at the error
// stop as at every other end.
GTEST_TEST(Ending, TheTitleIsSavedBeforeItIsSetAndGivenBackAtTheErrorStop) {
  Sandbox s;
  PtyProcess p(
      {.program = testing_support::BinaryDir() + "/quorvel", .env = s.Env(), .cwd = s.cwd});
  ASSERT_TRUE(p.WaitFor(kMenuPrompt, 30s)) << p.terminal();
  p.Type("\x04");
  EXPECT_EQ(p.Wait(30s), host::kInputEnded) << p.terminal();
  EXPECT_TRUE(p.terminal().starts_with(kTitleSaved + kTitleSet)) << p.terminal();
  EXPECT_TRUE(p.terminal().ends_with(kTitleBack)) << p.terminal();
}

// A terminal that takes no control sequences gets no title, and so none to save or give
// back.
GTEST_TEST(Ending, ADumbTerminalGetsNoTitleToSaveOrGiveBack) {
  Sandbox s;
  std::vector<std::string> env = s.Env();
  env.push_back("TERM=dumb");
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel", .env = env, .cwd = s.cwd});
  ASSERT_TRUE(p.WaitFor(kMenuPrompt, 30s)) << p.terminal();
  kill(p.pid(), SIGTERM);
  EXPECT_EQ(p.Wait(30s), testing_support::KilledBy(SIGTERM)) << p.terminal();
  EXPECT_THAT(p.terminal(), testing::Not(testing::HasSubstr("\x1b")));
  EXPECT_FALSE(fs::exists(s.DataPlace()));
}

}  // namespace
