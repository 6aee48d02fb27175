// The scratch folder from outside: where the program makes it and where it does not,
// that nobody can redirect its files by swapping it, that it is made again when a
// cleaner of temporary folders takes it, and that what killed instances left goes at
// the next start.
//
// Runs about permissions run the program as nobody when the suite runs as root; runs
// that need a /tmp of their own mount the sandbox's stand-in there, in a mount namespace
// (root only).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/sandbox.h"
#include "e2e/shown.h"
#include "host/codes.h"
#include "support/lacking.h"
#include "support/pty_process.h"
#include "support/unprivileged.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Contents;
using testing_support::PtyProcess;
using testing_support::Sandbox;
using testing_support::ScratchFoldersIn;
using testing_support::ScratchFoldersUnder;
using testing_support::Shown;

const std::string kMenuPrompt = Shown(txt::MENU_PROMPT);
const std::string kSavePrompt = Shown(txt::SAVE_PROMPT);
const std::string kPressEnter = Shown(txt::PRESS_ENTER);
const std::string kBannerTop = Shown(txt::BOX_STARS);
const std::string kResultName = Shown(txt::RESULT_FILE);
// Ctrl-D at the start of a line: the terminal ends standard input.
const std::string kEndOfInput = "\x04";
// What the program reports when input ends at the menu.
const std::string kStopAtTheMenu =
    "Runtime error 100 at $00402E70\r\n  $00402E70\r\n  $0044B630\r\n  $0040F200\r\n\r\n";

// Which /tmp the program sees.
enum class Tmp { kReal, kSandbox, kSandboxReadOnly };

// How the program is started.
struct How {
  bool unprivileged = false;  // as nobody, where the suite runs as root
  Tmp tmp = Tmp::kReal;
  std::vector<std::string> env = {};  // on top of the sandbox's
  std::string program = "quorvel";    // or quorvel-quick, whose test runs take no time
};

// Whether this test may mount a folder of its own on /tmp for a program: root, a mount
// namespace (unshare, which a container may forbid) and `mount`.
bool CanMountTmp() {
  static const bool can = geteuid() == 0 && std::system(
                                                "/usr/bin/unshare --mount -- /bin/sh -c "
                                                "'mount --bind /proc /tmp' >/dev/null 2>&1") == 0;
  return can;
}

// The user the program runs as in `run`.
uid_t UserOf(const How& run) {
  if (run.unprivileged && geteuid() == 0) {
    if (const auto nobody = testing_support::FindUnprivileged()) return nobody->uid;
  }
  return geteuid();
}

// Starts quorvel in the sandbox as `run` says; the sandbox is handed to nobody for an
// unprivileged run, with the two programs copied into it: where the suite was built may be
// closed to others (a checkout in root's home).
std::unique_ptr<PtyProcess> Start(const Sandbox& s, const How& run) {
  std::vector<std::string> command{testing_support::BinaryDir() + "/" + run.program};
  if (run.unprivileged && geteuid() == 0) {
    const auto nobody = testing_support::FindUnprivileged();
    EXPECT_TRUE(nobody.has_value()) << "no user \"nobody\" to drop privileges to";
    if (!nobody) return nullptr;
    const std::string bin = s.root + "/bin";
    fs::create_directory(bin);
    fs::copy_file(testing_support::BinaryDir() + "/" + run.program, bin + "/quorvel");
    fs::copy_file(testing_support::BinaryDir() + "/quorvel-cmd", bin + "/quorvel-cmd");
    command = {bin + "/quorvel"};
    testing_support::HandOver(s.root, *nobody);
    command = testing_support::RunAs(*nobody, std::move(command));
  }
  if (run.tmp != Tmp::kReal) {
    const std::string read_only =
        run.tmp == Tmp::kSandboxReadOnly ? " && mount -o remount,bind,ro /tmp" : "";
    std::vector<std::string> front{
        "/usr/bin/unshare",
        "--mount",
        "--",
        "/bin/sh",
        "-c",
        "mount --bind \"$1\" /tmp" + read_only + " && shift && exec \"$@\"",
        "sh",
        s.slash_tmp};
    front.insert(front.end(), command.begin(), command.end());
    command = std::move(front);
  }
  std::vector<std::string> env = s.Env();
  env.insert(env.end(), run.env.begin(), run.env.end());
  return std::make_unique<PtyProcess>(testing_support::PtyOptions{
      .program = command.front(),
      .args = std::vector<std::string>(command.begin() + 1, command.end()),
      .env = env,
      .cwd = s.cwd});
}

// --- where the folder is made ------------------------------------------------------

struct PlaceRow {
  std::string name;
  std::function<void(Sandbox&)> arrange = [](Sandbox&) {};
  How run = {};
  // Where the scratch folder must be, from the sandbox and the user; empty where no
  // place is left and the program stops.
  std::function<std::string(const Sandbox&, uid_t)> place;
};

std::ostream& operator<<(std::ostream& os, const PlaceRow& row) {
  return os << row.name;
}

// The data folder, where the place beside drive C would be, that nobody may write.
void DataFolderReadOnly(Sandbox& s) {
  fs::permissions(s.xdg + "/quorvel", fs::perms(0555));
}

std::string InTmpdir(const Sandbox& s, uid_t uid) {
  return s.tmp + "/quorvel-" + std::to_string(uid);
}
std::string InSlashTmp(const Sandbox& s, uid_t uid) {
  return s.slash_tmp + "/quorvel-" + std::to_string(uid);
}
std::string BesideDriveC(const Sandbox& s, uid_t) {
  return s.DataPlace();
}

std::vector<PlaceRow> PlaceRows() {
  return {
      // The runtime folder of the user's own, which nobody else may enter, comes first.
      {.name = "RuntimeFolderOfTheUser",
       .run = {.env = {"XDG_RUNTIME_DIR=RUN"}},
       .place = [](const Sandbox& s, uid_t) { return s.run + "/quorvel"; }},
      // One that others may enter, or a relative one, is passed over for the data folder.
      {.name = "RuntimeFolderOthersMayEnter",
       .arrange = [](Sandbox& s) { fs::permissions(s.run, fs::perms(0755)); },
       .run = {.env = {"XDG_RUNTIME_DIR=RUN"}},
       .place = BesideDriveC},
      {.name = "RelativeRuntimeFolder",
       .run = {.env = {"XDG_RUNTIME_DIR=../run"}},
       .place = BesideDriveC},
      // The temporary folder is not needed while the data folder can be written.
      {.name = "TemporaryFolderMissing",
       .run = {.env = {"TMPDIR=ROOT/none"}},
       .place = BesideDriveC},
      // A link where the place beside drive C should be is no place of the user's alone.
      {.name = "PlaceBesideDriveCIsALink",
       .arrange =
           [](Sandbox& s) {
             fs::create_directory(s.root + "/elsewhere");
             fs::permissions(s.root + "/elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(s.root + "/elsewhere", s.DataPlace());
           },
       .place = InTmpdir},
      // Where the data folder cannot be written: a folder of the user's own in the
      // temporary folder, even one that everybody may write, its backslash a character.
      {.name = "DataFolderReadOnly",
       .arrange = DataFolderReadOnly,
       .run = {.unprivileged = true},
       .place = InTmpdir},
      {.name = "DataFolderReadOnlyTemporaryFolderOpenToAll",
       .arrange =
           [](Sandbox& s) {
             DataFolderReadOnly(s);
             fs::permissions(s.tmp, fs::perms(0777));
           },
       .run = {.unprivileged = true},
       .place = InTmpdir},
      {.name = "DataFolderReadOnlyBackslashInTheTemporaryFolder",
       .arrange =
           [](Sandbox& s) {
             DataFolderReadOnly(s);
             fs::create_directory(s.tmp + "/a\\b");
           },
       .run = {.unprivileged = true, .env = {"TMPDIR=ROOT/tmp/a\\b"}},
       .place = [](const Sandbox& s,
                   uid_t uid) { return s.tmp + "/a\\b/quorvel-" + std::to_string(uid); }},
      // Then /tmp: the temporary folder missing, not writable, or a name too long.
      {.name = "DataFolderReadOnlyTemporaryFolderMissing",
       .arrange = DataFolderReadOnly,
       .run = {.unprivileged = true, .tmp = Tmp::kSandbox, .env = {"TMPDIR=ROOT/none"}},
       .place = InSlashTmp},
      {.name = "DataFolderReadOnlyTemporaryFolderReadOnly",
       .arrange =
           [](Sandbox& s) {
             DataFolderReadOnly(s);
             fs::permissions(s.tmp, fs::perms(0555));
           },
       .run = {.unprivileged = true, .tmp = Tmp::kSandbox},
       .place = InSlashTmp},
      {.name = "DataFolderReadOnlyTemporaryFolderTooLong",
       .arrange = DataFolderReadOnly,
       .run = {.unprivileged = true,
               .tmp = Tmp::kSandbox,
               .env = {"TMPDIR=ROOT" + std::string(5000, '/') + "tmp"}},
       .place = InSlashTmp},
      // None left: the data folder, the temporary folder and /tmp all read-only.
      {.name = "NoPlaceLeft",
       .arrange =
           [](Sandbox& s) {
             DataFolderReadOnly(s);
             fs::permissions(s.tmp, fs::perms(0555));
           },
       .run = {.unprivileged = true, .tmp = Tmp::kSandboxReadOnly},
       .place = nullptr},
  };
}

// "ROOT" and "RUN" in a setting stand for the sandbox's root and runtime folder.
std::vector<std::string> Expand(const Sandbox& s, std::vector<std::string> env) {
  for (std::string& setting : env) {
    if (setting == "XDG_RUNTIME_DIR=RUN") setting = "XDG_RUNTIME_DIR=" + s.run;
    if (const auto at = setting.find("=ROOT"); at != std::string::npos) {
      setting.replace(at + 1, 4, s.root);
    }
  }
  return env;
}

class Places : public testing::TestWithParam<PlaceRow> {};

// The folder is made in the place the row names, 0700 and the user's own, while the
// menu waits; nothing of the pattern is anywhere else in the sandbox; at the end both
// the folder and its place are gone.  Where no place is left, the program stops before
// its banner with 5, after a line that names the place beside drive C and the reason.
TEST_P(Places, TheScratchFolderIsMadeWhereTheRowSays) {
  const PlaceRow& row = GetParam();
  if (row.run.tmp != Tmp::kReal && !CanMountTmp()) {
    GTEST_SKIP() << testing_support::Lacking(
        "root, a mount namespace (unshare --mount) and the mount program (package mount)");
  }
  // A run with a /tmp of its own cannot see a sandbox in the real one.
  Sandbox s(row.run.tmp == Tmp::kReal ? "" : "/var/tmp");
  ASSERT_NO_FATAL_FAILURE(row.arrange(s));
  How run = row.run;
  run.env = Expand(s, run.env);
  const uid_t user = UserOf(run);
  const auto p = Start(s, run);
  ASSERT_NE(p, nullptr);

  if (!row.place) {
    EXPECT_EQ(p->Wait(30s), host::kAccessDenied) << p->terminal();
    // One line, ended by CR LF (which the terminal shows as CR CR LF).
    EXPECT_THAT(p->terminal(), testing::HasSubstr("\x1b[22;0t无法建立临时文件夹 " + s.DataPlace() +
                                                  "：拒绝访问。\r\r\n"));
    EXPECT_THAT(p->terminal(), testing::Not(testing::HasSubstr(kBannerTop)));
    EXPECT_EQ(p->standard_output(),
              "Runtime error 5 at $004200D0\r\n  $004200D0\r\n  $0044B630\r\n  $0040F200\r\n\r\n");
    EXPECT_EQ(ScratchFoldersUnder(s.root), std::vector<fs::path>{});
    return;
  }
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();
  const std::string place = row.place(s, user);
  const std::vector<fs::path> folders = ScratchFoldersIn(place);
  ASSERT_EQ(folders.size(), 1u) << place << ": " << testing::PrintToString(Contents(s.root));
  EXPECT_EQ(ScratchFoldersUnder(s.root), folders);
  struct stat st {};
  ASSERT_EQ(lstat(folders[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, user);

  p->Type(kEndOfInput);
  EXPECT_EQ(p->Wait(30s), host::kInputEnded) << p->terminal();
  EXPECT_EQ(p->standard_output(), kStopAtTheMenu);
  EXPECT_FALSE(fs::exists(place)) << testing::PrintToString(Contents(place));
  EXPECT_EQ(Contents(s.cwd), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, Places, testing::ValuesIn(PlaceRows()),
                         [](const testing::TestParamInfo<PlaceRow>& info) {
                           return info.param.name;
                         });

// --- a folder swapped, removed, or left ---------------------------------------------

// The one scratch folder under the sandbox, while the program runs.
fs::path TheScratchFolder(const Sandbox& s) {
  const std::vector<fs::path> folders = ScratchFoldersUnder(s.root);
  EXPECT_EQ(folders.size(), 1u) << testing::PrintToString(Contents(s.root));
  return folders.empty() ? fs::path() : folders.front();
}

// Another user, who may rename the folder, puts a link to the user's own folder in its
// place while the menu waits.  The program shows the menu again (the title batch
// written, run and deleted) and ends: the files it writes, runs and removes are those
// of the folder it made, wherever that went, and the victim's folder is as it was.
GTEST_TEST(Scratch, SwappedForALinkToAnotherFolderRedirectsNothing) {
  Sandbox s;
  const std::string victim = s.root + "/victim";
  fs::create_directory(victim);
  testing_support::WriteBytes(victim + "/notes.txt", "mine\r\n");
  testing_support::WriteBytes(victim + "/set.bat", "rem mine\r\n");
  const auto p = Start(s, {.unprivileged = true});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();

  const fs::path folder = TheScratchFolder(s);
  ASSERT_FALSE(folder.empty());
  const std::string aside = s.root + "/aside";
  fs::rename(folder, aside);
  fs::create_directory_symlink(victim, folder);

  p->Type("9\r");
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();
  p->Type(kEndOfInput);
  EXPECT_EQ(p->Wait(30s), host::kInputEnded) << p->terminal();
  EXPECT_EQ(Contents(victim), (std::vector<std::string>{"notes.txt", "set.bat"}));
  EXPECT_EQ(testing_support::ReadBytes(victim + "/notes.txt"), "mine\r\n");
  EXPECT_EQ(testing_support::ReadBytes(victim + "/set.bat"), "rem mine\r\n");
  EXPECT_TRUE(fs::is_symlink(folder));
  EXPECT_EQ(Contents(aside), std::vector<std::string>{});  // emptied where it went
  EXPECT_EQ(Contents(s.cwd), std::vector<std::string>{});
}

// A cleaner of temporary folders takes the scratch folder while the menu waits, and the
// folder with its place while the program waits for Enter after a save: the program
// makes them again when it needs them, shows the menu each time, and ends as it would
// have.
GTEST_TEST(Scratch, RemovedWhileTheProgramWaitsItIsMadeAgain) {
  Sandbox s;
  const auto p = Start(s, {.program = "quorvel-quick"});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();
  fs::remove_all(TheScratchFolder(s));

  p->Type("9\r");
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();
  EXPECT_EQ(ScratchFoldersIn(s.DataPlace()).size(), 1u);
  p->Type("1\r");
  ASSERT_TRUE(p->WaitFor(kSavePrompt, 600s)) << p->terminal();
  p->Type("y\r");
  ASSERT_TRUE(p->WaitFor(kPressEnter, 60s)) << p->terminal();
  fs::remove_all(s.DataPlace());
  p->Type("\r");
  ASSERT_TRUE(p->WaitFor(kMenuPrompt, 30s)) << p->terminal();
  EXPECT_EQ(ScratchFoldersIn(s.DataPlace()).size(), 1u);

  p->Type(kEndOfInput);
  EXPECT_EQ(p->Wait(30s), host::kInputEnded) << p->terminal();
  EXPECT_EQ(p->standard_output(), kStopAtTheMenu);
  EXPECT_EQ(Contents(s.cwd), std::vector<std::string>{kResultName});
  EXPECT_FALSE(fs::exists(s.DataPlace()));
}

// An instance killed at its menu leaves its scratch folder, which no program could
// remove; another, still running, holds its own.  The next start removes the dead one's
// folder and only that one.
GTEST_TEST(Scratch, WhatAKilledInstanceLeftGoesAtTheNextStart) {
  Sandbox s;
  const auto killed = Start(s, {});
  ASSERT_NE(killed, nullptr);
  ASSERT_TRUE(killed->WaitFor(kMenuPrompt, 30s)) << killed->terminal();
  const std::vector<fs::path> left = ScratchFoldersUnder(s.root);
  ASSERT_EQ(left.size(), 1u);
  kill(killed->pid(), SIGKILL);
  ASSERT_EQ(killed->Wait(30s), testing_support::KilledBy(SIGKILL));
  testing_support::WriteBytes(left[0] / "set.bat", "@echo off\r\n");  // as a kill may leave it
  ASSERT_EQ(ScratchFoldersUnder(s.root), left);

  const auto running = Start(s, {});
  ASSERT_NE(running, nullptr);
  ASSERT_TRUE(running->WaitFor(kMenuPrompt, 30s)) << running->terminal();
  const std::vector<fs::path> held = ScratchFoldersUnder(s.root);
  ASSERT_EQ(held.size(), 1u) << testing::PrintToString(Contents(s.root));
  EXPECT_NE(held[0], left[0]);

  const auto next = Start(s, {});
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->WaitFor(kMenuPrompt, 30s)) << next->terminal();
  const std::vector<fs::path> now = ScratchFoldersUnder(s.root);
  EXPECT_EQ(now.size(), 2u) << testing::PrintToString(Contents(s.root));
  EXPECT_THAT(now, testing::Contains(held[0]));
  EXPECT_THAT(now, testing::Not(testing::Contains(left[0])));

  running->Type(kEndOfInput);
  next->Type(kEndOfInput);
  EXPECT_EQ(running->Wait(30s), host::kInputEnded);
  EXPECT_EQ(next->Wait(30s), host::kInputEnded);
  EXPECT_FALSE(fs::exists(s.DataPlace())) << testing::PrintToString(Contents(s.DataPlace()));
}

// The interpreter runs in the scratch folder, where a relative folder of the environment
// would lead elsewhere: it gets none.  A relative XDG_DATA_HOME is left out, and HOME is
// the absolute one the program uses.
GTEST_TEST(Scratch, TheInterpreterGetsNoRelativeFolderOfTheEnvironment) {
  Sandbox s;
  const std::string bin = s.root + "/bin";
  fs::create_directory(bin);
  fs::copy_file(testing_support::BinaryDir() + "/quorvel", bin + "/quorvel");
  fs::copy_file(testing_support::BinaryDir() + "/quorvel-cmd", bin + "/quorvel-cmd.real");
  testing_support::WriteBytes(bin + "/quorvel-cmd",
                              "#!/bin/sh\n"
                              "echo \"HOME=$HOME XDG_DATA_HOME=${XDG_DATA_HOME-unset}\" "
                              ">>\"${0%/*}/env.log\"\n"
                              "exec \"${0%/*}/quorvel-cmd.real\" \"$@\"\n");
  fs::permissions(bin + "/quorvel-cmd", fs::perms(0755));
  std::vector<std::string> env = s.Env();
  env.push_back("XDG_DATA_HOME=xdg");
  PtyProcess p({.program = bin + "/quorvel", .env = env, .cwd = s.cwd});
  ASSERT_TRUE(p.WaitFor("请输入", 30s)) << p.terminal();
  p.Type(kEndOfInput);
  EXPECT_EQ(p.Wait(30s), host::kInputEnded) << p.terminal();
  const std::string log = testing_support::ReadBytes(bin + "/env.log");
  const std::string line = "HOME=" + s.root + " XDG_DATA_HOME=unset\n";
  ASSERT_FALSE(log.empty());
  for (std::size_t at = 0; at < log.size(); at += line.size()) {
    EXPECT_EQ(log.substr(at, line.size()), line) << log;
  }
}

}  // namespace
