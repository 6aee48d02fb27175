// The installed program, as a user first meets it: QUORVEL_INSTALLED_EXE names it (the
// package's /usr/bin/quorvel), and it runs in a terminal of its own on a fresh drive C,
// through the first-run wizard to the menu and out again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "e2e/shown.h"
#include "support/environment.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;
using testing_support::Shown;

GTEST_TEST(Installed, FirstRunToTheMenuAndOut) {
  const auto exe = testing_support::GetEnv("QUORVEL_INSTALLED_EXE");
  if (!exe || exe->empty()) GTEST_SKIP() << "QUORVEL_INSTALLED_EXE names no installed quorvel";
  const std::string home = testing_support::MakeTempDir();
  const std::string here = testing_support::MakeTempDir();
  PtyProcess p({.program = *exe,
                .env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "LC_ALL=C.UTF-8"},
                .cwd = here});

  ASSERT_TRUE(p.WaitFor(Shown(txt::WIZARD_HEAD), 10s)) << p.terminal();
  for (const std::string_view prompt : {txt::PROMPT_CORES, txt::PROMPT_CORES_AGAIN}) {
    ASSERT_TRUE(p.WaitFor(Shown(prompt), 10s)) << p.terminal();
    p.Type("2\r");
  }
  ASSERT_TRUE(p.WaitFor(Shown(txt::WIZARD_DONE), 10s)) << p.terminal();
  // The report of the installed quorvel-cmd gave the processor line.
  ASSERT_TRUE(p.WaitFor(Shown(txt::SI_PROCESSORS_PRE), 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor(Shown(txt::MENU_HEAD), 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor(Shown(txt::MENU_PROMPT), 10s)) << p.terminal();
  p.Type("2\r");
  EXPECT_EQ(p.Wait(120s), 0) << p.terminal();
  EXPECT_EQ(p.standard_output(), "");

  // The count went to the drive C under XDG_DATA_HOME; nothing stays in the current folder.
  EXPECT_EQ(testing_support::ReadBytes(home + "/data/quorvel/drive_c/cputest.dat"), "2\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(here));
}

}  // namespace
