// Time from starting quorvel to its menu prompt, and the cost of the eight command
// lines a first START hands to quorvel-cmd.  Prints the median of each over 21 runs.
//
//   build/default/bin/start_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "profile/commands.h"
#include "quorvel_texts.h"
#include "support/pty_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kRuns = 21;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// quorvel in a terminal of 25 rows, from its start until the menu prompt is shown.
double StartToMenu(const std::string& home) {
  const auto start = Clock::now();
  testing_support::PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                                 .env = {"HOME=" + home, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"},
                                 .cwd = home});
  if (!p.WaitFor("  请输入选项：", 10s)) {
    std::fprintf(stderr, "no menu prompt:\n%s\n", p.terminal().c_str());
    std::exit(1);
  }
  return Milliseconds(Clock::now() - start);
}

// Runs quorvel-cmd as quorvel does ("/c" and the rest of the line as one argument), in
// a session of its own so that it writes to no terminal, and waits for it.
void RunInterpreter(std::string_view arguments) {
  const std::string program = testing_support::BinaryDir() + "/quorvel-cmd";
  std::string first(arguments.substr(0, arguments.find(' ')));
  std::string rest(arguments.substr(std::min(arguments.size(), first.size() + 1)));
  char* argv[] = {const_cast<char*>(program.c_str()), first.data(), rest.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ) == 0) {
    waitpid(pid, nullptr, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

// The eight command lines of a first START, with the batch files they run in place.
double EightCommandLines(const std::string& home) {
  const std::string drive_c = home + "/xdg/quorvel/drive_c";
  std::filesystem::create_directories(drive_c);
  std::ofstream(home + "/set.bat", std::ios::binary) << txt::BAT_ECHO_OFF << "\r\n"
                                                     << txt::TITLE_CMD << txt::MAKER_QQ << "\r\n";
  std::ofstream(drive_c + "/cputest.bat", std::ios::binary)
      << "@echo off\r\n@echo @ >>c:\\cputest.dat\r\n";
  const auto start = Clock::now();
  for (const std::string_view line :
       {quorvel::kCallTitleBatch, quorvel::kDeleteTitleBatch, quorvel::kCallProbeBatch,
        quorvel::kDeleteProbeBatch, quorvel::kShowCoreCountFile, quorvel::kHideCoreCountFile,
        quorvel::kMakeReport, quorvel::kDeleteReport}) {
    RunInterpreter(line);
  }
  const double ms = Milliseconds(Clock::now() - start);
  RunInterpreter(quorvel::kShowCoreCountFile);  // let the next round rewrite it
  std::filesystem::remove(drive_c + "/cputest.dat");
  return ms;
}

}  // namespace

int main() {
  const std::string home = testing_support::MakeTempDir();
  std::filesystem::current_path(home);
  setenv("XDG_DATA_HOME", (home + "/xdg").c_str(), 1);

  std::vector<double> start, eight;
  for (int i = 0; i < kRuns; ++i) {
    start.push_back(StartToMenu(home));
    eight.push_back(EightCommandLines(home));
  }
  std::printf("start to menu prompt          median %6.2f ms (min %.2f, max %.2f)\n", Median(start),
              *std::min_element(start.begin(), start.end()),
              *std::max_element(start.begin(), start.end()));
  std::printf("eight interpreter command lines median %6.2f ms (%.2f ms each)\n", Median(eight),
              Median(eight) / 8);
  std::filesystem::remove_all(home);
  return 0;
}
