// The POSIX file layer on the real file system: what a rewrite keeps of the old file,
// what a failure leaves, which names it refuses, and which symbolic links it follows.
#include "host/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/codes.h"
#include "support/lacking.h"
#include "support/work_dir.h"

// The calls that give a rewrite's new file the old one's permission bits and extended
// attributes, with a switch that makes them fail as a file system that refuses them would.
enum class Refuse { kNothing, kMode, kAttributes };
Refuse refused = Refuse::kNothing;

void PrintTo(Refuse refuse, std::ostream* os) {
  *os << (refuse == Refuse::kMode ? "mode refused" : "attributes refused");
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (refused == Refuse::kMode) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size,
                         int flags) noexcept {
  if (refused == Refuse::kAttributes) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WorkDir;

// Rewrites `name` with `bytes`: Create, Write, Close.  The first error number, or 0.
int Rewrite(const std::string& name, const std::string& bytes) {
  host::File file;
  if (const int err = host::File::Create(name, file); err != 0) return err;
  if (const int err = file.Write(bytes); err != 0) return err;
  return file.Close();
}

struct stat Status(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// The names in the current folder, sorted.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool HasXattrs() {
  testing_support::WriteBytes("xattr-probe", "");
  const bool ok = setxattr("xattr-probe", "user.quorvel-probe", "1", 1, 0) == 0;
  fs::remove("xattr-probe");
  return ok;
}

std::optional<passwd> Nobody() {
  const passwd* user = getpwnam("nobody");
  if (user == nullptr) return std::nullopt;
  return *user;
}

// What a rewrite of a file keeps and where its bytes go.  Each case sets the folder up,
// rewrites `name` with "new\r\n" and checks the folder.
struct RewriteCase {
  const char* what;  // the test's name
  std::function<void()> setup;
  std::function<std::string()> lacking;  // what the machine lacks for the case; empty: none
  std::string name;
  std::function<void(ino_t old_inode)> check;
};

std::ostream& operator<<(std::ostream& os, const RewriteCase& c) {
  return os << c.what;
}

std::vector<RewriteCase> RewriteCases() {
  const std::string name255(255, 'n');
  return {
      {"ANewFile",
       [] {},
       {},
       "f.txt",
       [](ino_t) {
         EXPECT_EQ(ReadBytes("f.txt"), "new\r\n");
         EXPECT_EQ(Names(), std::vector<std::string>{"f.txt"});
       }},
      {"AnOldFileIsReplacedBesideKeepingItsMode",
       [] {
         testing_support::WriteBytes("f.txt", "old\r\n");
         chmod("f.txt", 0640);
       },
       {},
       "f.txt",
       [](ino_t old_inode) {
         EXPECT_EQ(ReadBytes("f.txt"), "new\r\n");
         EXPECT_NE(Status("f.txt").st_ino, old_inode);
         EXPECT_EQ(Status("f.txt").st_mode & 07777, 0640u);
       }},
      // Past what a 32-bit size holds (a hole, taking no room): its mode is read as any
      // other file's, on a 32-bit machine too.
      {"AnOldFilePast4GiBIsReplacedKeepingItsMode",
       [] {
         testing_support::WriteBytes("f.txt", "old\r\n");
         fs::resize_file("f.txt", std::uintmax_t{5} << 30);
         chmod("f.txt", 0640);
       },
       {},
       "f.txt",
       [](ino_t) {
         EXPECT_EQ(ReadBytes("f.txt"), "new\r\n");
         EXPECT_EQ(Status("f.txt").st_mode & 07777, 0640u);
       }},
      {"ASymbolicLinksTargetIsRewrittenTheLinkStays",
       [] {
         testing_support::WriteBytes("target.txt", "old\r\n");
         fs::create_symlink("target.txt", "link.txt");
       },
       {},
       "link.txt",
       [](ino_t) {
         EXPECT_TRUE(fs::is_symlink("link.txt"));
         EXPECT_EQ(ReadBytes("target.txt"), "new\r\n");
         EXPECT_EQ(Names(), (std::vector<std::string>{"link.txt", "target.txt"}));
       }},
      {"ALinkToAFileNotThereYetInItsOwnFolderMakesItThere",
       [] { fs::create_symlink("target.txt", "link.txt"); },
       {},
       "link.txt",
       [](ino_t) {
         EXPECT_TRUE(fs::is_symlink("link.txt"));
         EXPECT_EQ(ReadBytes("target.txt"), "new\r\n");
       }},
      {"AHardLinkIsRewrittenInPlaceBothNamesKeepTheNewBytes",
       [] {
         testing_support::WriteBytes("f.txt", "old bytes, longer\r\n");
         fs::create_hard_link("f.txt", "other.txt");
       },
       {},
       "f.txt",
       [](ino_t old_inode) {
         EXPECT_EQ(Status("f.txt").st_ino, old_inode);
         EXPECT_EQ(ReadBytes("other.txt"), "new\r\n");
         EXPECT_EQ(Names(), (std::vector<std::string>{"f.txt", "other.txt"}));
       }},
      {"ExtendedAttributesAreKept",
       [] {
         testing_support::WriteBytes("f.txt", "old\r\n");
         setxattr("f.txt", "user.origin", "kept", 4, 0);
       },
       [] { return HasXattrs() ? "" : "user extended attributes on this file system"; }, "f.txt",
       [](ino_t old_inode) {
         EXPECT_NE(Status("f.txt").st_ino, old_inode);
         char value[16] = {};
         EXPECT_EQ(getxattr("f.txt", "user.origin", value, sizeof value), 4);
         EXPECT_STREQ(value, "kept");
       }},
      {"AnotherUsersFileKeepsItsOwner",
       [] {
         testing_support::WriteBytes("f.txt", "old\r\n");
         const auto nobody = Nobody();
         ASSERT_EQ(chown("f.txt", nobody->pw_uid, nobody->pw_gid), 0);
       },
       [] { return geteuid() == 0 && Nobody() ? "" : "root and the user nobody"; }, "f.txt",
       [](ino_t) {
         EXPECT_EQ(Status("f.txt").st_uid, Nobody()->pw_uid);
         EXPECT_EQ(Status("f.txt").st_gid, Nobody()->pw_gid);
         EXPECT_EQ(ReadBytes("f.txt"), "new\r\n");
       }},
      // The limit: its new file's name is cut to fit.
      {"ANameOf255Bytes",
       [name255] { testing_support::WriteBytes(name255, "old\r\n"); },
       {},
       name255,
       [name255](ino_t old_inode) {
         EXPECT_NE(Status(name255).st_ino, old_inode);
         EXPECT_EQ(ReadBytes(name255), "new\r\n");
         EXPECT_EQ(Names(), std::vector<std::string>{name255});
       }},
  };
}

class Rewrites : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrites, KeepWhatTheOldFileHad) {
  const RewriteCase& c = GetParam();
  WorkDir dir;
  if (c.lacking) {
    if (const std::string lacking = c.lacking(); !lacking.empty()) {
      GTEST_SKIP() << testing_support::Lacking(lacking);
    }
  }
  c.setup();
  const ino_t old_inode = Status(c.name).st_ino;
  ASSERT_EQ(Rewrite(c.name, "new\r\n"), 0);
  c.check(old_inode);
}

INSTANTIATE_TEST_SUITE_P(PosixFile, Rewrites, testing::ValuesIn(RewriteCases()),
                         [](const testing::TestParamInfo<RewriteCase>& info) {
                           return info.param.what;
                         });

// A new file that cannot be given the old one's mode or attributes is not put in its
// place without them: the file is rewritten where it stands, and keeps both.
class Refused : public testing::TestWithParam<Refuse> {};

TEST_P(Refused, WhatCannotBeCarriedOverMakesTheRewriteInPlace) {
  const Refuse refuse = GetParam();
  WorkDir dir;
  if (!HasXattrs())
    GTEST_SKIP() << testing_support::Lacking("user extended attributes on this file system");
  dir.Put("f.txt", "old bytes, longer\r\n");
  chmod("f.txt", 0640);
  ASSERT_EQ(setxattr("f.txt", "user.origin", "kept", 4, 0), 0);
  const ino_t old_inode = Status("f.txt").st_ino;
  refused = refuse;
  const int error = Rewrite("f.txt", "new\r\n");
  refused = Refuse::kNothing;
  ASSERT_EQ(error, 0);
  EXPECT_EQ(dir.Read("f.txt"), "new\r\n");
  EXPECT_EQ(Status("f.txt").st_ino, old_inode);
  EXPECT_EQ(Status("f.txt").st_mode & 07777, 0640u);
  char value[16] = {};
  EXPECT_EQ(getxattr("f.txt", "user.origin", value, sizeof value), 4);
  EXPECT_EQ(Names(), std::vector<std::string>{"f.txt"});
}

INSTANTIATE_TEST_SUITE_P(PosixFile, Refused, testing::Values(Refuse::kMode, Refuse::kAttributes),
                         [](const testing::TestParamInfo<Refuse>& info) {
                           return info.param == Refuse::kMode ? "Mode" : "Attributes";
                         });

// Names the layer refuses, for every way of opening: nothing waits on a pipe, nothing is
// made or changed.
GTEST_TEST(PosixFile, RefusedNames) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string name;
    int read, create, append;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [] { mkfifo("p", 0666); }, "p", host::kAccessDenied, host::kAccessDenied,
       host::kAccessDenied},
      {"a folder", [] { fs::create_directory("d"); }, "d", host::kAccessDenied, host::kAccessDenied,
       host::kAccessDenied},
      {"a name over 255 bytes", [] {}, std::string(256, 'n'), host::kPathNotFound,
       host::kPathNotFound, host::kPathNotFound},
      {"a link to a file not there, in another folder",
       [] {
         fs::create_directory("sub");
         fs::create_symlink("sub/new.txt", "link.txt");
       },
       "link.txt", host::kFileNotFound, host::kAccessDenied, host::kAccessDenied},
      {"a link to a missing file elsewhere, by its full path",
       [] { fs::create_symlink(fs::current_path() / "new.txt", "link.txt"); }, "link.txt",
       host::kFileNotFound, host::kAccessDenied, host::kAccessDenied},
      {"a loop of links", [] { fs::create_symlink("loop", "loop"); }, "loop", host::kAccessDenied,
       host::kAccessDenied, host::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    c.setup();
    const std::vector<std::string> before = Names();
    host::File file;
    EXPECT_EQ(host::File::OpenRead(c.name, file), c.read);
    EXPECT_EQ(host::File::Create(c.name, file), c.create);
    EXPECT_EQ(host::File::Append(c.name, file), c.append);
    EXPECT_EQ(Names(), before);
  }
}

GTEST_TEST(PosixFile, ARewriteDroppedBeforeCloseLeavesTheOldFile) {
  for (const bool hard_link : {false, true}) {
    SCOPED_TRACE(hard_link ? "rewritten in place" : "rewritten beside");
    WorkDir dir;
    dir.Put("f.txt", "old\r\n");
    if (hard_link) fs::create_hard_link("f.txt", "other.txt");
    {
      host::File file;
      ASSERT_EQ(host::File::Create("f.txt", file), 0);
      if (!hard_link) {  // in place: dropped before its first write
        ASSERT_EQ(file.Write("new\r\n"), 0);
      }
    }
    EXPECT_EQ(dir.Read("f.txt"), "old\r\n");
    EXPECT_EQ(Names().size(), hard_link ? 2u : 1u);  // no new file left beside it
  }
}

GTEST_TEST(PosixFile, AFileRewrittenInPlaceWithNothingWrittenIsEmptied) {
  WorkDir dir;
  dir.Put("f.txt", "old\r\n");
  fs::create_hard_link("f.txt", "other.txt");
  host::File file;
  ASSERT_EQ(host::File::Create("f.txt", file), 0);
  EXPECT_EQ(dir.Read("f.txt"), "old\r\n");
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Read("other.txt"), "");
}

// A write over the file-size limit (ulimit -f) fails as a write fault, in a child process
// that starts with SIGXFSZ at its default: the layer must not let the signal end it.  The
// old file stays as it was, the new one is removed, and Close reports the failure too.
GTEST_TEST(PosixFile, AWriteOverTheSizeLimitFailsAndLeavesTheOldFile) {
  WorkDir dir;
  dir.Put("f.txt", "old\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    host::File file;
    if (host::File::Create("f.txt", file) != 0) _exit(10);
    const int write = file.Write(std::string(100, 'x'));
    const int close = file.Close();
    _exit(write == host::kWriteFault && close == host::kWriteFault ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("f.txt"), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"f.txt"});
}

// Whatever the clocks say: a leftover written "later" than now (a clock set back since)
// goes too.
GTEST_TEST(PosixFile, RemoveLeftoversTakesOnlyTheNewFilesOfThatName) {
  WorkDir dir;
  const std::vector<std::string> leftovers = {".f.txt.Ab3xYz", ".f.txt.000000", ".f.txt.LATER1"};
  const std::vector<std::string> kept = {"f.txt",          ".f.txt.Ab3xY",  // too short
                                         ".f.txt.Ab3xYz1",                  // too long
                                         ".f.txt.Ab-xYz",                   // not a letter or digit
                                         ".g.txt.Ab3xYz",                   // another file's
                                         "f.txt.Ab3xYz"};                   // no leading dot
  for (const auto& name : leftovers) dir.Put(name, "part");
  for (const auto& name : kept) dir.Put(name, "keep");
  fs::create_directory(".f.txt.folder");
  fs::last_write_time(".f.txt.LATER1", fs::file_time_type::clock::now() + std::chrono::hours(24));

  host::File::RemoveLeftovers("f.txt");

  std::vector<std::string> expected = kept;
  expected.push_back(".f.txt.folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
}

// The new file of a rewrite under way, in this program or another, is no leftover: it is
// held, and the rewrite ends as it would have.  One that nobody holds goes, however new.
GTEST_TEST(PosixFile, RemoveLeftoversLeavesTheRewritesUnderWay) {
  WorkDir dir;
  dir.Put("f.txt", "old\r\n");
  host::File file;
  ASSERT_EQ(host::File::Create("f.txt", file), 0);
  ASSERT_EQ(file.Write("new\r\n"), 0);
  // Another program's rewrite: the lock of an open file of its own.
  dir.Put(".f.txt.Other1", "other's");
  const int other = open(".f.txt.Other1", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  dir.Put(".f.txt.Nobody", "left");

  host::File::RemoveLeftovers("f.txt");

  const std::vector<std::string> names = Names();
  EXPECT_EQ(names.size(), 3u) << testing::PrintToString(names);
  EXPECT_TRUE(std::find(names.begin(), names.end(), ".f.txt.Other1") != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), ".f.txt.Nobody") == names.end());
  close(other);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadBytes("f.txt"), "new\r\n");
}

// Links planted by another user in a sticky folder that everybody may write (/tmp): the
// kernel's protected_symlinks rule, kept whatever the system's setting.  The tests run as
// root, the links are made by nobody through setpriv.
class PlantedLinks : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << testing_support::Lacking("root, to plant links as another user");
    }
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << testing_support::Lacking("setpriv (util-linux)");
    }
    nobody_ = Nobody();
    if (!nobody_) GTEST_SKIP() << testing_support::Lacking("the user nobody");
    shared_ = dir_.path() / "shared";
    fs::create_directory(shared_);
    chmod(shared_.c_str(), 01777);
    root_file_ = (dir_.path() / "root.txt").string();
    testing_support::WriteBytes(root_file_, "root's\r\n");
  }
  // Makes the link `name` in the shared folder to `target`, as nobody.
  void PlantAsNobody(const std::string& target, const std::string& name) {
    const std::string command = "/usr/bin/setpriv --reuid=" + std::to_string(nobody_->pw_uid) +
                                " --regid=" + std::to_string(nobody_->pw_gid) +
                                " --clear-groups ln -s '" + target + "' '" +
                                (shared_ / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(Status((shared_ / name).string()).st_uid, nobody_->pw_uid);
  }
  WorkDir dir_;
  std::optional<passwd> nobody_;
  fs::path shared_;
  std::string root_file_;
};

TEST_F(PlantedLinks, AreRefusedToEveryWayOfOpening) {
  PlantAsNobody(root_file_, "set.bat");
  PlantAsNobody((dir_.path() / "made.txt").string(), "test.txt");  // not there yet
  PlantAsNobody("also-not-there.txt", "result.txt");  // not there, in the shared folder
  for (const std::string name : {"set.bat", "test.txt", "result.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = "shared/" + name;
    host::File file;
    EXPECT_EQ(host::File::OpenRead(path, file), host::kAccessDenied);
    EXPECT_EQ(host::File::Create(path, file), host::kAccessDenied);
    EXPECT_EQ(host::File::Append(path, file), host::kAccessDenied);
  }
  EXPECT_EQ(ReadBytes(root_file_), "root's\r\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "made.txt"));
  EXPECT_FALSE(fs::exists(shared_ / "also-not-there.txt"));
}

TEST_F(PlantedLinks, TheUsersOwnLinkAndTheFolderOwnersAreFollowed) {
  fs::create_symlink(root_file_, shared_ / "own.txt");
  EXPECT_EQ(Rewrite("shared/own.txt", "own\r\n"), 0);
  EXPECT_EQ(ReadBytes(root_file_), "own\r\n");
  EXPECT_TRUE(fs::is_symlink(shared_ / "own.txt"));

  // The folder's owner's link: that owner could replace the folder's names anyway.
  ASSERT_EQ(chown(shared_.c_str(), nobody_->pw_uid, nobody_->pw_gid), 0);
  PlantAsNobody(root_file_, "owner.txt");
  EXPECT_EQ(Rewrite("shared/owner.txt", "owner's\r\n"), 0);
  EXPECT_EQ(ReadBytes(root_file_), "owner's\r\n");
}

}  // namespace
