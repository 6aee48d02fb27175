// Two instances of the real program on one drive C.  The drive lock, held by the test
// itself: a start waits for it and touches nothing on drive C meanwhile.  One instance at
// a prompt does not hold it.  And, as a smoke test, pairs started at the same moment,
// each from its own current folder: neither stops with an error, neither asks for the
// count, and the stored count stays.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PtyProcess;

constexpr unsigned kHS = posix::kHidden | posix::kSystem;

// A home with drive C, and the environment of the programs started in it.
struct Home {
  std::string root = testing_support::MakeTempDir();
  std::string drive = root + "/xdg/quorvel/drive_c";
  std::string dat = drive + "/cputest.dat";
  std::string here = root + "/here";
  std::string tmp = root + "/tmp";

  Home() {
    fs::create_directories(here);
    fs::create_directories(tmp);
    fs::create_directories(drive);
  }
  ~Home() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void StoreCount() const {
    testing_support::WriteBytes(dat, "1\r\n");
    ASSERT_EQ(posix::SetAttributes(dat, kHS), 0);
  }
  testing_support::PtyOptions Start(bool close_stdin = false) const {
    return {.program = testing_support::BinaryDir() + "/quorvel",
            .env = {"HOME=" + root, "XDG_DATA_HOME=" + root + "/xdg",
                    "XDG_RUNTIME_DIR=", "TMPDIR=" + tmp, "LC_ALL=C.UTF-8"},
            .cwd = here,
            .close_stdin = close_stdin};
  }
};

// Whether /proc/locks shows the process `pid` waiting for a lock on the file of inode
// `inode`: a line "N: -> FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF".
bool WaitsForLock(pid_t pid, ino_t inode) {
  std::istringstream locks(testing_support::ReadBytes("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, mode, owner, file;
    fields >> number >> arrow >> kind >> advisory >> mode >> owner >> file;
    const std::string inode_number = std::to_string(inode);
    if (arrow == "->" && owner == std::to_string(pid) && file.size() > inode_number.size() &&
        file.ends_with(inode_number) && file[file.size() - inode_number.size() - 1] == ':') {
      return true;
    }
  }
  return false;
}

// Whether the process `pid`, a child not yet waited for, has ended.
bool Ended(pid_t pid) {
  const std::string stat = testing_support::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  const auto state = stat.rfind(") ");
  return state == std::string::npos || stat[state + 2] == 'Z';
}

// What an inotify watch saw since it was last asked: the number of events.
int Events(int watch) {
  int events = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      ++events;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return events;
}

// While the test holds the lock (drive_c.lock beside drive C), a start waits for it
// before it opens, reads, lists or changes anything on drive C; once it is given back,
// the start goes on to the menu.
GTEST_TEST(Instances, AStartTouchesNothingOnDriveCWhileTheLockIsHeld) {
  Home home;
  ASSERT_NO_FATAL_FAILURE(home.StoreCount());
  const std::string lock_path = home.drive + ".lock";
  const int lock = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  struct stat st {};
  ASSERT_EQ(fstat(lock, &st), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, home.drive.c_str(), IN_ALL_EVENTS), 0);

  PtyProcess p(home.Start(/*close_stdin=*/true));
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!WaitsForLock(p.pid(), st.st_ino) && !Ended(p.pid()) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(WaitsForLock(p.pid(), st.st_ino))
      << "quorvel never waited for the drive lock:\n"
      << testing_support::ReadBytes("/proc/locks") << p.terminal();
  EXPECT_EQ(Events(watch), 0) << "drive C was touched before the lock was had";

  close(lock);
  EXPECT_EQ(p.Wait(60s), host::kInputEnded) << p.terminal();
  EXPECT_GT(Events(watch), 0) << "the watch saw nothing of the start that had the lock";
  EXPECT_EQ(testing_support::ReadBytes(home.dat), "1\r\n");
  close(watch);
}

// An instance waiting at the first-run wizard's prompt has given the lock back: a second
// one gets through the core-count check to its own prompt.  The two counts are stored one
// after the other, the second over the first, which the first has hidden meanwhile.
GTEST_TEST(Instances, OneWaitingAtTheWizardDoesNotHoldUpAnother) {
  Home home;
  PtyProcess first(home.Start());
  ASSERT_TRUE(first.WaitFor("请输入您的CPU核心数量：", 30s)) << first.terminal();
  PtyProcess second(home.Start());
  ASSERT_TRUE(second.WaitFor("请输入您的CPU核心数量：", 30s)) << second.terminal();

  for (auto& [p, count] : {std::pair<PtyProcess&, const char*>{first, "2\r"}, {second, "3\r"}}) {
    p.Type(count);
    ASSERT_TRUE(p.WaitFor("请再次输入您的CPU核心数量：", 30s)) << p.terminal();
    p.Type(count);
    ASSERT_TRUE(p.WaitFor("  请输入选项：", 30s)) << p.terminal();
  }
  first.Type("\x04");
  second.Type("\x04");
  EXPECT_EQ(first.Wait(30s), host::kInputEnded) << first.terminal();
  EXPECT_EQ(second.Wait(30s), host::kInputEnded) << second.terminal();
  EXPECT_EQ(testing_support::ReadBytes(home.dat), "3\r\n");
  EXPECT_EQ(posix::GetAttributes(home.dat), kHS);
}

// Started together in one folder, each has its own scratch folder: both set the title,
// both end at the menu, and neither leaves a file behind.
GTEST_TEST(Instances, TwoStartsAtOnceInOneFolderKeepTheCountAndEndAtTheMenu) {
  Home home;
  ASSERT_NO_FATAL_FAILURE(home.StoreCount());
  for (int pair = 1; pair <= 5; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const testing_support::PtyOptions start = home.Start(/*close_stdin=*/true);
    PtyProcess a(start);
    PtyProcess b(start);
    const int status_a = a.Wait(60s);
    const int status_b = b.Wait(60s);
    ASSERT_EQ(status_a, host::kInputEnded) << a.standard_output() << a.terminal();
    ASSERT_EQ(status_b, host::kInputEnded) << b.standard_output() << b.terminal();
    ASSERT_EQ(testing_support::ReadBytes(home.dat), "1\r\n");
    ASSERT_EQ(posix::GetAttributes(home.dat), kHS);
    ASSERT_NE(a.terminal().find("\x1b]0;Quorvel"), std::string::npos) << a.terminal();
    ASSERT_NE(b.terminal().find("\x1b]0;Quorvel"), std::string::npos) << b.terminal();
    ASSERT_TRUE(fs::is_empty(home.here));
    ASSERT_TRUE(fs::is_empty(home.tmp));
  }
}

}  // namespace
