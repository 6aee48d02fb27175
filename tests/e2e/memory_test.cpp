// The real programs under a limit of their address space (ulimit -v), swept a page at a
// time from the least with which the loader can start them up to where they run to
// their end: every run ends with an exit status, never by a signal.  Where memory runs
// out, the program stops with the heap-overflow stop 203 (whose report needs memory too,
// and may be missing), or with the stop of what could not be done for lack of it (8: no
// memory to start the command interpreter); below the loader's own need, the loader
// gives up with 127 before the program runs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/codes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kPage = 4096;
constexpr int kLoaderFailed = 127;  // the loader's status where it cannot start a program

struct Ending {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // the exit status, or the signal
  std::string output;   // standard output
  std::string console;  // standard error, where the console's text goes without a terminal
};

// Runs `argv` with `env` in a session of its own, without a terminal, standard input
// empty, its address space limited to `limit` bytes; `console` is the file that takes its
// standard error.
Ending RunLimited(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  rlim_t limit, const std::string& console) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int err = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const rlimit as{limit, limit};
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (setrlimit(RLIMIT_AS, &as) != 0) _exit(90);
    execve(args[0], args.data(), vars.data());
    _exit(91);
  }
  close(out[1]);
  close(null);
  close(err);
  Ending ending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) ending.output.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ending.exited = WIFEXITED(status);
  ending.code = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  ending.console = testing_support::ReadBytes(console);
  return ending;
}

struct Program {
  std::vector<std::string> argv;
  int end_status;          // the status of a run to the end
  std::string end_output;  // the beginning of its standard output
  std::string end_shown;   // and what its console shows
};

GTEST_TEST(MemoryLimit, EveryRunFromTheLoadersLimitUpEndsWithAStatus) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any tight limit leaves";
#endif
  const std::string home = testing_support::MakeTempDir();
  fs::create_directory(home + "/tmp");
  const std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=", "TMPDIR=" + home + "/tmp",
                                        "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
  const std::string bin = testing_support::BinaryDir();
  const Program programs[] = {
      // Standard input ends at the first-run wizard's prompt.
      {{bin + "/quorvel"}, host::kInputEnded, "Runtime error 100 at ", "请输入您的CPU核心数量："},
      {{bin + "/quorvel-cmd", "/c", "echo", "ran"}, 0, "", "ran\r\n"},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.argv[0]);
    const auto run = [&](rlim_t limit) {
      return RunLimited(program.argv, env, limit, home + "/console");
    };
    // The least limit, in pages, with which the loader starts the program.
    rlim_t low = 256, high = 65536;  // 1 MB and 256 MB
    ASSERT_EQ(run(low * kPage).code, kLoaderFailed);
    ASSERT_NE(run(high * kPage).code, kLoaderFailed);
    while (high - low > 1) {
      const rlim_t middle = (low + high) / 2;
      (run(middle * kPage).code == kLoaderFailed ? low : high) = middle;
    }

    // From a little below it upward, until the program has run to its end 16 times in a
    // row, and for 2 MB at most.
    int ends_in_a_row = 0;
    bool overflowed = false;
    for (rlim_t pages = high - 16; pages < high + 512 && ends_in_a_row < 16; ++pages) {
      SCOPED_TRACE(std::to_string(pages * kPage / 1024) + " KB");
      const Ending e = run(pages * kPage);
      ASSERT_TRUE(e.exited) << "ended by signal " << e.code << "; standard output:\n" << e.output;
      const bool whole = e.code == program.end_status && e.output.starts_with(program.end_output) &&
                         e.console.find(program.end_shown) != std::string::npos;
      ends_in_a_row = whole ? ends_in_a_row + 1 : 0;
      if (whole || e.code == kLoaderFailed) {
        EXPECT_TRUE(whole || e.output.empty()) << e.output;
      } else if (e.output.empty()) {
        EXPECT_EQ(e.code, host::kHeapOverflow);  // no memory left for the report either
      } else {
        EXPECT_TRUE(e.output.starts_with("Runtime error " + std::to_string(e.code) + " at $"))
            << e.code << "\n"
            << e.output;
      }
      overflowed = overflowed || e.code == host::kHeapOverflow;
    }
    EXPECT_EQ(ends_in_a_row, 16) << "never ran to its end within 2 MB of the loader's limit";
    EXPECT_TRUE(overflowed) << "the sweep never crossed the limits where memory runs out";
  }
  fs::remove_all(home);
}

}  // namespace
