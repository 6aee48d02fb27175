// Time from starting quorvel to its menu prompt: the whole first START of a program run,
// with its eight command lines through quorvel-cmd (title batch, probe batch, the
// core-count file's attributes, the system-information report, and their deletions).
// Prints the median over 21 runs.
//
//   build/default/bin/start_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kRuns = 21;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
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

}  // namespace

int main() {
  const std::string home = testing_support::MakeTempDir();
  // A count is stored, so every start goes straight to the menu.
  const std::string drive_c = home + "/.local/share/quorvel/drive_c";
  std::filesystem::create_directories(drive_c);
  std::ofstream(drive_c + "/cputest.dat", std::ios::binary) << "1\r\n";

  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) times.push_back(StartToMenu(home));
  std::sort(times.begin(), times.end());
  std::printf("start to menu prompt: median %.2f ms (min %.2f, max %.2f) over %d runs\n",
              times[times.size() / 2], times.front(), times.back(), kRuns);
  std::filesystem::remove_all(home);
  return 0;
}
