// How a program in its own terminal ended, as the end-to-end tests are told.
#include "support/pty_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>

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

// A terminal that cannot be had leaves no descriptor open behind it: with room for the
// standard-output pipe's two descriptors and none above them, forkpty fails.
GTEST_TEST(PtyProcess, AFailedStartClosesThePipe) {
  int probe[2];
  ASSERT_EQ(pipe(probe), 0);
  close(probe[0]);
  close(probe[1]);  // the pipe takes the same two descriptors next
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(std::max(probe[0], probe[1]) + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  bool threw = false;
  try {
    PtyProcess p({.program = "/bin/true"});
  } catch (const std::runtime_error&) {
    threw = true;
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_TRUE(threw);
  for (const int fd : probe) {
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " left open";
    EXPECT_EQ(errno, EBADF);
  }
}

}  // namespace
