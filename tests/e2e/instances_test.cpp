// Two instances of the real program started at the same moment, again and again, on
// one drive C, each from its own current folder: neither stops with an error, neither
// asks for the count, and the stored count stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "host/posix/attributes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PtyProcess;

GTEST_TEST(Instances, TwoStartsAtOnceKeepTheCountAndEndAtTheMenu) {
  constexpr unsigned kHS = posix::kHidden | posix::kSystem;
  const std::string root = testing_support::MakeTempDir();
  const std::string dat = root + "/xdg/quorvel/drive_c/cputest.dat";
  fs::create_directories(root + "/a");
  fs::create_directories(root + "/b");
  fs::create_directories(root + "/xdg/quorvel/drive_c");
  testing_support::WriteBytes(dat, "1\r\n");
  ASSERT_EQ(posix::SetAttributes(dat, kHS), 0);

  for (int pair = 1; pair <= 100; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    auto start = [&](const std::string& cwd) {
      return testing_support::PtyOptions{
          .program = testing_support::BinaryDir() + "/quorvel",
          .env = {"HOME=" + root, "XDG_DATA_HOME=" + root + "/xdg", "LC_ALL=C.UTF-8"},
          .cwd = cwd,
          .close_stdin = true};  // each ends at the menu, with 100
    };
    PtyProcess a(start(root + "/a"));
    PtyProcess b(start(root + "/b"));
    const int status_a = a.Wait(60s);
    const int status_b = b.Wait(60s);
    ASSERT_EQ(status_a, 100) << a.standard_output() << a.terminal();
    ASSERT_EQ(status_b, 100) << b.standard_output() << b.terminal();
    ASSERT_EQ(testing_support::ReadBytes(dat), "1\r\n");
    ASSERT_EQ(posix::GetAttributes(dat), kHS);
  }
  fs::remove_all(root);
}

}  // namespace
