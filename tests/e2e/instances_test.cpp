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

// Started together in one folder, each has its own scratch folder: both set the title,
// both end at the menu, and neither leaves a file behind.
GTEST_TEST(Instances, TwoStartsAtOnceInOneFolderKeepTheCountAndEndAtTheMenu) {
  constexpr unsigned kHS = posix::kHidden | posix::kSystem;
  const std::string root = testing_support::MakeTempDir();
  const std::string dat = root + "/xdg/quorvel/drive_c/cputest.dat";
  const std::string here = root + "/here";
  const std::string tmp = root + "/tmp";
  fs::create_directories(here);
  fs::create_directories(tmp);
  fs::create_directories(root + "/xdg/quorvel/drive_c");
  testing_support::WriteBytes(dat, "1\r\n");
  ASSERT_EQ(posix::SetAttributes(dat, kHS), 0);

  for (int pair = 1; pair <= 100; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const testing_support::PtyOptions start{
        .program = testing_support::BinaryDir() + "/quorvel",
        .env = {"HOME=" + root, "XDG_DATA_HOME=" + root + "/xdg", "TMPDIR=" + tmp,
                "LC_ALL=C.UTF-8"},
        .cwd = here,
        .close_stdin = true};  // each ends at the menu, with 100
    PtyProcess a(start);
    PtyProcess b(start);
    const int status_a = a.Wait(60s);
    const int status_b = b.Wait(60s);
    ASSERT_EQ(status_a, 100) << a.standard_output() << a.terminal();
    ASSERT_EQ(status_b, 100) << b.standard_output() << b.terminal();
    ASSERT_EQ(testing_support::ReadBytes(dat), "1\r\n");
    ASSERT_EQ(posix::GetAttributes(dat), kHS);
    ASSERT_NE(a.terminal().find("\x1b]0;Quorvel"), std::string::npos) << a.terminal();
    ASSERT_NE(b.terminal().find("\x1b]0;Quorvel"), std::string::npos) << b.terminal();
    ASSERT_TRUE(fs::is_empty(here));
    ASSERT_TRUE(fs::is_empty(tmp));
  }
  fs::remove_all(root);
}

}  // namespace
