// The real program in a terminal of its own, typed at as a person would, its screens
// compared with the pictures in screens/posix.
//
// The session's screens hang neither on the machine nor on how long its runs really take:
// the clock steps by 0.75 s at every reading and the system-information report, the one
// part of the screen that tells machines apart, is a fixed one (see fixed_report.h).  The
// session checks that quorvel read that clock, and fails, saying so, where it did not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/farewell.h"
#include "e2e/fixed_report.h"
#include "e2e/shown.h"
#include "host/codes.h"
#include "host/encoding.h"
#include "support/environment.h"
#include "support/pty_process.h"
#include "support/screen.h"
#include "support/work_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;
using testing_support::Screen;
using testing_support::Shown;
namespace fs = std::filesystem;

const fs::path kPictures = fs::path(QUORVEL_SCREENS_DIR) / "posix";

// The lines of the terminal's text from `from` up to `to`, without their line ends.
std::vector<std::string> LinesBetween(const std::string& text, std::string_view from,
                                      std::string_view to) {
  const auto begin = text.find(from);
  const auto end = text.find(to, begin);
  std::vector<std::string> lines;
  std::istringstream in(text.substr(begin, end - begin));
  for (std::string line; std::getline(in, line);) {
    std::erase(line, '\r');
    lines.push_back(line);
  }
  return lines;
}

const std::string kBoxTop = Shown(txt::BOX_STARS);

// Answers both prompts for the core count with `count`.
void EnterCoreCount(PtyProcess& p, const std::string& count) {
  ASSERT_TRUE(p.WaitFor(Shown(txt::PROMPT_CORES), 10s)) << p.terminal();
  p.Type(count + "\r");
  ASSERT_TRUE(p.WaitFor(Shown(txt::PROMPT_CORES_AGAIN), 10s)) << p.terminal();
  p.Type(count + "\r");
}

// What quorvel-cmd's attrib lists for the core-count file on the drive C under `home`.
std::string CoreCountAttributes(const std::string& home) {
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel-cmd",
                .args = {"/c", "attrib", "c:\\cputest.dat"},
                .env = {"HOME=" + home, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"}});
  p.Wait(10s);
  return p.terminal();
}

// Where each farewell frame ends: the clear after it.  The menu's clear comes first, then
// each of the 37 frames ends with one, and nothing follows the last but the window title
// given back (xterm's CSI 23 ; 0 t).
std::vector<std::size_t> FrameEnds(const std::string& stream, std::size_t from) {
  const std::string_view clear = "\x1b[H\x1b[2J";
  const std::string_view title_back = "\x1b[23;0t";
  std::vector<std::size_t> clears;
  for (std::size_t at = stream.find(clear, from); at != std::string::npos;
       at = stream.find(clear, at + clear.size())) {
    clears.push_back(at);
  }
  if (clears.empty() || clears.back() + clear.size() + title_back.size() != stream.size() ||
      !stream.ends_with(title_back)) {
    return {};
  }
  return {clears.begin() + 1, clears.end()};
}

// Draws what the terminal received since the last look.
void Look(Screen& screen, const PtyProcess& p, std::size_t& fed) {
  screen.Feed(std::string_view(p.terminal()).substr(fed));
  fed = p.terminal().size();
}

// One run in a terminal of 25 rows on a fresh drive C: the window title and banner, the
// first-run wizard, a test saved to the result file, the start screen again, a new core
// count, and the farewell box scrolled up in 37 frames of 600 ms each.
GTEST_TEST(Session, WizardTestRunSavedResetAndFarewell) {
  const std::string home = testing_support::MakeTempDir();
  const std::string tmp = home + "/tmp";
  fs::create_directory(tmp);
  const std::string clock_proof = home + "/clock";
  std::vector<std::string> env = {
      "HOME=" + home, "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR=" + tmp, "LC_ALL=C.UTF-8",
      "LD_PRELOAD=" + testing_support::SteppedClockLibrary(),
      // Under AddressSanitizer the clock library is loaded before it.
      "ASAN_OPTIONS=" + testing_support::GetEnv("ASAN_OPTIONS").value_or("") +
          ":verify_asan_link_order=0"};
  for (const std::string& setting : testing_support::SteppedClock(clock_proof)) {
    env.push_back(setting);
  }
  PtyProcess p({.program = testing_support::PlaceProgramsWithFixedReport(home + "/bin"),
                .env = env,
                .cwd = home,
                .rows = 25});
  Screen s;
  std::size_t fed = 0;

  ASSERT_TRUE(p.WaitFor(kBoxTop, 10s)) << p.terminal();
  // a fresh drive C: the first-run wizard asks for the core count twice
  ASSERT_TRUE(p.WaitFor(Shown(txt::WIZARD_HEAD), 10s)) << p.terminal();
  ASSERT_NO_FATAL_FAILURE(EnterCoreCount(p, "1"));
  ASSERT_TRUE(p.WaitFor(Shown(txt::WIZARD_DONE), 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor(Shown(txt::MENU_PROMPT), 10s)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "wizard"));
  EXPECT_FALSE(fs::exists(home + "/set.bat"));
  // The scratch folder, the interpreter's current folder, is the user's alone, in the
  // program's data folder and not in the temporary folder; the batch and the report are
  // gone from it.
  const std::string place = home + "/.local/share/quorvel/scratch";
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(fs::status(place).permissions(), fs::perms::owner_all);
  std::vector<fs::path> scratch;
  for (const auto& entry : fs::directory_iterator(place)) scratch.push_back(entry.path());
  ASSERT_EQ(scratch.size(), 1u);
  EXPECT_TRUE(scratch[0].filename().string().starts_with("quorvel-")) << scratch[0];
  EXPECT_EQ(fs::status(scratch[0]).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(scratch[0]));

  p.Type("1\r");
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(
        p.WaitFor(Shown(txt::TEST_RUN_PRE) + std::to_string(run) + Shown(txt::TEST_RUN_POST), 120s))
        << p.terminal();
  }
  ASSERT_TRUE(p.WaitFor(Shown(txt::SAVE_PROMPT), 120s)) << p.terminal();
  ASSERT_TRUE(testing_support::RanOnTheSteppedClock(clock_proof));
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "test_run"));
  const std::string screen = p.terminal();

  p.Type("y\r");
  ASSERT_TRUE(p.WaitFor(Shown(txt::PRESS_ENTER), 60s)) << p.terminal();
  // And the line end written with it, which the terminal may hand over apart: its CR
  // first, its LF (a CR LF of the terminal's) later.
  ASSERT_TRUE(p.WaitFor("\n", 10s)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "saved"));

  p.Type("\r");
  ASSERT_TRUE(p.WaitFor(Shown(txt::MENU_PROMPT), 10s)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "start"));

  // The count is hidden and system while the menu waits; choice 3 stores a new one.
  const std::string dat = home + "/.local/share/quorvel/drive_c/cputest.dat";
  const std::string hidden_system = "A  SH      " + dat;
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));
  p.Type("3\r");
  ASSERT_NO_FATAL_FAILURE(EnterCoreCount(p, "2"));
  ASSERT_TRUE(p.WaitFor(Shown(txt::SETCPU_DONE), 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor(Shown(txt::MENU_PROMPT), 10s)) << p.terminal();
  EXPECT_EQ(testing_support::ReadBytes(dat), "2\r\n");
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));

  Look(s, p, fed);
  ASSERT_NO_FATAL_FAILURE(testing_support::QuitWithFarewell(p, s, kPictures, FrameEnds));
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));  // between runs
  // The scratch folder went with the program, and so did its place.
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_FALSE(fs::exists(place));

  // What the screen showed, from the average to the save prompt.
  const auto shown = LinesBetween(screen, Shown(txt::AVG_LABEL), Shown(txt::SAVE_PROMPT));
  ASSERT_GE(shown.size(), 6u) << screen;
  const std::string average_prefix = Shown(txt::AVG_LABEL) + "  ";
  const std::string seconds = Shown(txt::SECONDS);
  ASSERT_TRUE(shown[0].starts_with(average_prefix) && shown[0].ends_with(seconds)) << shown[0];
  const std::string figure = shown[0].substr(
      average_prefix.size(), shown[0].size() - average_prefix.size() - seconds.size());
  const std::string& score_line = shown[1];
  const std::string& grade_line = shown[5];

  // The file holds the same figures, in GBK with CR LF.
  const std::string file =
      host::GbkToUtf8(testing_support::ReadBytes(home + "/" + Shown(txt::RESULT_FILE)));
  const std::string no_grade = grade_line == Shown(txt::GRADE_LABEL) ? "" : "\r\n";
  EXPECT_NE(file.find("\r\n" + Shown(txt::AVG_LABEL) + figure + seconds + "\r\n" + score_line +
                      "\r\n\r\n" + Shown(txt::GRADE_INFO) + "\r\n\r\n" + grade_line + "\r\n" +
                      no_grade + Shown(txt::STAR_LINE) + "\r\n"),
            std::string::npos)
      << "screen:\n"
      << screen << "\nfile:\n"
      << file;

  // Each run took 0.75 s on the stepped clock: 350 / 0.75 points, a bar of 70 / 0.75
  // rounded, and the best grade.
  EXPECT_EQ(figure, "0.75");
  EXPECT_EQ(score_line,
            Shown(txt::SCORE_LABEL) + std::string(93, '#') + " 466.667" + Shown(txt::POINTS));
  EXPECT_EQ(grade_line, Shown(txt::GRADE_LABEL) + Shown(txt::GRADE_1));
}

// The texts reach the terminal in GBK where the locale names a GB character set, also
// where the machine has no such locale generated (as this test assumes of zh_CN.GBK
// and zh_CN.GB18030; where it has, the outcome is the same): the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides.
GTEST_TEST(Session, TheLocaleNamesTheTerminalsCharacterSet) {
  struct Case {
    std::vector<std::string> env;
    bool gbk;
  };
  const Case cases[] = {
      {{"LC_ALL=zh_CN.GBK"}, true},
      {{"LC_ALL=", "LC_CTYPE=zh_CN.gb18030", "LANG=C.UTF-8"}, true},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=zh_CN.GBK"}, true},
      {{"LC_ALL=", "LC_CTYPE=C.UTF-8", "LANG=zh_CN.GBK"}, false},
      {{"LC_ALL=", "LC_CTYPE=xx_XX.UTF-8", "LANG=zh_CN.GBK"}, false},
      {{"LC_ALL=zh_CN"}, false},
  };
  const std::string wizard = Shown(txt::WIZARD_HEAD);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    const std::string home = testing_support::MakeTempDir();
    std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME="};
    env.insert(env.end(), c.env.begin(), c.env.end());
    PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                  .env = env,
                  .cwd = home,
                  .close_stdin = true});
    EXPECT_EQ(p.Wait(10s), host::kInputEnded) << p.terminal();
    const std::string shown = c.gbk ? std::string(txt::WIZARD_HEAD) : wizard;
    EXPECT_NE(p.terminal().find(shown), std::string::npos) << p.terminal();
    fs::remove_all(home);
  }
}

GTEST_TEST(Session, ABadEntryReportsOnStandardOutput) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME="},
                .cwd = home});
  ASSERT_TRUE(p.WaitFor(Shown(txt::PROMPT_CORES), 10s)) << p.terminal();
  p.Type("1a\r");
  EXPECT_EQ(p.Wait(10s), 106);
  // WIZARD, where it stopped, then CORECOUNT, START and main.
  EXPECT_EQ(p.standard_output(),
            "Runtime error 106 at $00432200\r\n  $00432200\r\n  $00493C70\r\n  $0044B630\r\n"
            "  $0040F200\r\n\r\n");
}

}  // namespace
