// How a program in its own terminal ended, as the end-to-end tests are told.
#include "support/pty_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

// An exit, a kill and a program still running when the time runs out each read apart,
// so that a hang never passes for a kill.
GTEST_TEST(PtyProcess, WaitTellsAnExitAKillAndATimeOutApart) {
  struct Case {
    const char* script;
    std::chrono::milliseconds timeout;
    int status;
  };
  const Case cases[] = {
      {"exit 0", 10s, 0},
      {"exit 3", 10s, 3},
      {"kill -KILL $$", 10s, testing_support::KilledBy(SIGKILL)},
      {"kill -TERM $$", 10s, testing_support::KilledBy(SIGTERM)},
      {"sleep 30", 200ms, testing_support::kTimedOut},
  };
  for (const auto& c : cases) {
    PtyProcess p({.program = "/bin/sh", .args = {"-c", c.script}});
    EXPECT_EQ(p.Wait(c.timeout), c.status) << c.script;
  }
}

}  // namespace
