// quorvel.exe, the Windows build, under Wine in a terminal of its own.
//
// Started from a terminal, Wine gives the program a console whose buffer it draws on
// that terminal in the locale's encoding (UTF-8 here), and whose line input reads the
// keys typed there.  The program's standard output stays apart, as on Windows.
//
// Wine's console is drawn, not passed through: each write shows up on its own between
// cursor controls, a run of blanks may come out as a cursor move, a row of the buffer
// holds 80 characters whatever their width (a long line wraps where a Chinese console
// would not), and a cleared screen is drawn as every row erased in turn.  What the screen
// shows is read back with that in mind.
//
// The result file's bytes are the same as the POSIX build's for the same figures: the
// result-file unit tests run the same fixtures on both hosts.  Here the file is held to
// what this run's screen showed.
//
// The screens are compared with the pictures in screens/wine.  Wine's systeminfo makes an
// empty report, so they are the same on every machine but for the test run's figures: the
// time measured, the bar and score, and the grade, which the picture test_run holds as
// placeholders (see support/screen.h), and which are held to the figure shown.  The score
// line takes one row of the terminal (test_run) for an average of 1.34 s or more, two
// (test_run_2_rows) down to 1.18 s, where Wine's buffer wraps it as well, and three
// (test_run_3_rows) down to about 0.5 s; under 0.70 s there is no grade and one row less
// (test_run_3_rows_no_grade).  This build under Wine takes 0.65 s to 2.6 s per run on our
// machines, as busy as they are.
//
// QUORVEL_WINDOWS_EXE names the program (the windows-e2e test preset sets it, with
// WINEPREFIX, the Wine prefix of the Windows build tree, whose drive C the program uses).
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/farewell.h"
#include "e2e/score_lines.h"
#include "host/encoding.h"
#include "support/matchers.h"
#include "support/pty_process.h"
#include "support/screen.h"
#include "support/work_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;
using testing_support::Screen;

// The pictures' window titles look garbled, and are meant to: the title is set by the
// title batch (set.bat, GBK bytes) through Wine's cmd.exe, which reads a batch file in the
// console's code page, 437 in the English Wine prefix the tests run in, so that each GBK
// byte of "制作：" and "版本：" becomes a code page 437 character (a Chinese Windows reads
// the batch in code page 936 and shows the title right).  The pictures pin what Wine shows.
const std::filesystem::path kPictures = std::filesystem::path(QUORVEL_SCREENS_DIR) / "wine";

// How long a wait for the screen may take.  Wine is slow at times: on a new prefix its
// console takes about 10 s over the first key typed, and a busy machine adds to that.  A
// wait ends as soon as its text shows, so the bound only stops a program that hangs.
constexpr auto kWait = 120s;

const char kBoxTop[] = "       ************************************************************";
const char kShow[] = "\x1b[?25h";
const char kHide[] = "\x1b[?25l";

void EraseAll(std::string& text, std::string_view what) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// Takes out the window titles Wine sets on the terminal (ESC ] 0 ; TEXT BEL).
void EraseTitles(std::string& text) {
  for (std::size_t at; (at = text.find("\x1b]0;")) != std::string::npos;) {
    const std::size_t end = text.find('\x07', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
}

// Characters in a piece of UTF-8 text: what a row of Wine's console buffer counts.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Columns that a piece of UTF-8 text takes on a terminal: two for each Chinese character
// (three bytes in UTF-8), one for every other.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    columns += byte < 0x80 ? 1 : byte >= 0xE0 ? 2 : 0;
  }
  return columns;
}

// Terminal rows that Wine draws a line on: its buffer holds 80 characters a row, and each
// row of the buffer wraps on the terminal at 80 columns.
std::size_t TerminalRows(std::string_view line) {
  std::size_t rows = 0;
  while (!line.empty()) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < line.size() && characters < 80; ++characters) {
      do {
        ++end;
      } while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80);
    }
    rows += (Columns(line.substr(0, end)) + 79) / 80;
    line.remove_prefix(end);
  }
  return rows;
}

// The lines Wine drew for a stretch of fresh rows: cursor visibility and line erasing taken
// out, a cursor move to the right put back as the blanks it skips, and a row that the buffer
// wrapped at 80 characters joined to the row after it.
std::vector<std::string> DrawnLines(std::string_view stream) {
  std::string text;
  for (std::size_t i = 0; i < stream.size();) {
    if (stream[i] != '\x1b' || stream.substr(i, 2) != "\x1b[") {
      text += stream[i++];
      continue;
    }
    std::size_t end = i + 2;
    while (end < stream.size() && (stream[end] < '@' || stream[end] > '~')) ++end;
    if (end == stream.size()) break;
    if (stream[end] == 'C') {
      const std::string count(stream.substr(i + 2, end - i - 2));
      text.append(count.empty() ? 1 : std::stoul(count), ' ');
    }
    i = end + 1;
  }
  std::vector<std::string> lines;
  bool joining = false;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string row = text.substr(at, end - at);
    if (joining) {
      lines.back() += row;
    } else {
      lines.push_back(row);
    }
    joining = Characters(row) == 80;
    at = end + 2;
  }
  return lines;
}

// The first drawn line that begins with `prefix`; empty when there is none.
std::string LineStartingWith(const std::vector<std::string>& lines, std::string_view prefix) {
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) return line;
  }
  return {};
}

// Where each farewell frame ends: the clear after it.  Wine draws a clear as the cursor
// sent home and every row erased in turn, with the cursor hidden meanwhile; a clear drawn
// more than once with nothing between counts once.  The menu's clear comes first, then each
// frame ends with one, and nothing is drawn after the last but the window title given back.
std::vector<std::size_t> FrameEnds(const std::string& stream, std::size_t from) {
  const std::string clear = "\x1b[H\x1b[K";  // cursor home and erase: only a clear draws it
  std::vector<std::size_t> ends;
  std::size_t at = from;
  bool after_clear = false;
  for (;;) {
    const std::size_t next = stream.find(clear, at);
    std::string piece = stream.substr(at, next - at);
    EraseAll(piece, kHide);
    EraseAll(piece, kShow);
    EraseTitles(piece);
    if (piece.starts_with("\x1b[H")) piece.erase(0, 3);
    if (after_clear && !piece.empty()) ends.push_back(std::min(next, stream.size()));
    if (next == std::string::npos) return ends;
    const std::size_t shown = stream.find(kShow, next);  // the erased rows end here
    if (shown == std::string::npos) return ends;
    at = shown + std::string_view(kShow).size();
    after_clear = true;
  }
}

// Draws what the terminal received since the last look, once Wine has finished drawing.
void Look(Screen& screen, PtyProcess& p, std::size_t& fed) {
  EXPECT_TRUE(p.WaitForQuiet(500ms, kWait));
  screen.Feed(std::string_view(p.terminal()).substr(fed));
  fed = p.terminal().size();
}

// What `wine cmd /c COMMAND` writes to its standard output.
std::string WineCommand(const std::string& command) {
  const std::string line = std::string(QUORVEL_WINE) + " cmd /c " + command + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    std::array<char, 256> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
      out.append(buffer.data(), n);
    }
    pclose(pipe);
  }
  return out;
}

class WineSession : public testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("QUORVEL_WINDOWS_EXE");
    if (exe == nullptr || *exe == '\0') {
      GTEST_SKIP() << "QUORVEL_WINDOWS_EXE is not set: run the windows-e2e test preset";
    }
    exe_ = exe;
    ASSERT_TRUE(std::filesystem::exists(exe_)) << exe_ << ": build the windows preset first";
    const char* prefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    drive_c_ = prefix != nullptr && *prefix != '\0'
                   ? std::filesystem::path(prefix) / "drive_c"
                   : std::filesystem::path(home != nullptr ? home : "") / ".wine" / "drive_c";
    // A fresh drive C as far as the program goes: no core count stored.
    std::error_code ignored;
    std::filesystem::remove(drive_c_ / "cputest.dat", ignored);
  }

  // quorvel.exe under Wine in a 25-row terminal, in a new empty current folder.  Wine's
  // console takes the terminal into raw mode only when the program first reads, and drops
  // what was typed before; typed earlier still, keys would meet the terminal's line
  // discipline, which turns Enter into a line feed that Wine's console takes for Ctrl-J.
  // So the terminal starts raw but for its line mode, and the first keys wait until Wine
  // has switched that off (WaitForRawInput).
  PtyProcess Start() {
    folder_ = testing_support::MakeTempDir();
    return PtyProcess({.program = QUORVEL_WINE,
                       .args = {exe_},
                       .env = {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"},
                       .cwd = folder_,
                       .rows = 25,
                       .raw = true});
  }

  std::string exe_;
  std::filesystem::path drive_c_;
  std::filesystem::path folder_;
};

// One whole run on a fresh drive C: the window title and banner, the first-run wizard, a
// test saved to the result file, and the farewell box scrolled up in 37 frames.
TEST_F(WineSession, WizardTestRunSavedAndFarewell) {
  PtyProcess p = Start();
  Screen s;
  std::size_t fed = 0;
  ASSERT_TRUE(p.WaitFor(kBoxTop, kWait)) << p.terminal();

  // No core count stored: the first-run wizard, its two entries agreeing.
  ASSERT_TRUE(p.WaitFor("系统初始化向导...", kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitForRawInput(kWait)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("请再次输入您的CPU核心数量：", kWait)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("系统初始化完成。", kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请输入选项：", kWait)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "wizard"));

  p.Type("1\r");
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(p.WaitFor("次测试", kWait)) << p.terminal();
  }
  ASSERT_TRUE(p.WaitFor("您是否需要保存测试结果(y:是", kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("n:否)：", kWait)) << p.terminal();
  Look(s, p, fed);
  const std::string shown = p.terminal();

  // The figures the screen showed, from the average to the save prompt.
  const auto from = shown.rfind("\r\n", shown.rfind("您的CPU平均用时为：")) + 2;
  const auto lines = DrawnLines(std::string_view(shown).substr(from, shown.rfind("您是否") - from));
  const std::string average_prefix = "  您的CPU平均用时为：  ";
  const std::string average = LineStartingWith(lines, average_prefix);
  ASSERT_TRUE(average.ends_with("秒")) << shown.substr(from);
  const std::string figure =
      average.substr(average_prefix.size(), average.size() - average_prefix.size() - 3);
  const std::string score_line = LineStartingWith(lines, "  您的CPU的得分为:");
  const std::string grade_line = LineStartingWith(lines, "  您的计算机运算性能评价为:");
  ASSERT_FALSE(score_line.empty()) << shown.substr(from);
  ASSERT_FALSE(grade_line.empty()) << shown.substr(from);
  // The bar's length moves the rows below it, and so does a grade left out: one picture
  // for each number of rows the score line takes, with a grade or without.
  const std::size_t rows = TerminalRows(score_line);
  std::string picture = "test_run";
  if (rows > 1) picture += "_" + std::to_string(rows) + "_rows";
  if (grade_line == "  您的计算机运算性能评价为:") picture += "_no_grade";
  EXPECT_TRUE(ShowsPicture(s, kPictures, picture)) << "average " << figure;

  p.Type("y\r");
  ASSERT_TRUE(p.WaitFor("请按回车键继续...", kWait)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "saved"));

  // Back at the menu, with no wizard this time.
  p.Type("\r");
  ASSERT_TRUE(p.WaitFor(kBoxTop, kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请输入选项：", kWait)) << p.terminal();
  Look(s, p, fed);
  EXPECT_TRUE(ShowsPicture(s, kPictures, "start"));

  ASSERT_NO_FATAL_FAILURE(testing_support::QuitWithFarewell(p, s, kPictures, FrameEnds));

  // The batches and the captured report are gone again.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "set.bat"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "test.txt"));
  EXPECT_FALSE(std::filesystem::exists(drive_c_ / "cputest.bat"));
  // The core count the wizard took, hidden again.  Wine's attrib applies only the last
  // flag of a call, so "+s +h" leaves the file hidden but not system: H is what the
  // program can be held to here.
  EXPECT_EQ(testing_support::ReadBytes((drive_c_ / "cputest.dat").string()), "1\r\n");
  const std::string attributes = WineCommand("attrib 'c:\\cputest.dat'");
  const std::size_t path_at = attributes.find("c:\\cputest.dat");
  ASSERT_NE(path_at, std::string::npos) << attributes;
  EXPECT_NE(attributes.substr(0, path_at).find('H'), std::string::npos) << attributes;

  // The result file in the current folder holds the same lines, in GBK with CR LF.  Wine's
  // systeminfo writes an empty report, so the platform lines (core count 1: four of them)
  // are the indent alone.
  const std::string file =
      host::GbkToUtf8(testing_support::ReadBytes((folder_ / " CPU运算速度-测试结果.txt").string()));
  std::istringstream in(file);
  std::vector<std::string> file_lines;
  for (std::string line; std::getline(in, line);) {
    ASSERT_TRUE(line.ends_with('\r')) << file;
    line.pop_back();
    file_lines.push_back(line);
  }
  std::string platform = "\r\n测试平台：\r\n\r\n";
  for (int i = 0; i < 4; ++i) platform += "     \r\n";
  EXPECT_NE(file.find(platform + "\r\n测试结果：\r\n"), std::string::npos) << file;
  EXPECT_THAT(file_lines, testing::Contains("  您的CPU平均用时为：" + figure + "秒")) << file;
  EXPECT_THAT(file_lines, testing::Contains(score_line)) << file;
  EXPECT_THAT(file_lines, testing::Contains(grade_line)) << file;

  // The score, bar and grade follow from the figure shown.
  const auto expected = testing_support::ExpectedScoreLines(figure);
  ASSERT_TRUE(expected) << "the score lines of " << figure << " cannot be worked out here";
  EXPECT_EQ(score_line, expected->score);
  EXPECT_EQ(grade_line, expected->grade);
}

// Ctrl-C while the program waits for an entry: its end steps run before Wine's own
// handler ends it (with 0 under Wine, STATUS_CONTROL_C_EXIT on Windows): its scratch
// folder is gone, and the window title is given back (Wine's console had none).  The
// folder that an instance killed earlier left went when this one made its own.
TEST_F(WineSession, CtrlCLeavesNoScratchFolder) {
  std::string temp = WineCommand("echo %TEMP%");
  temp.erase(temp.find_last_not_of("\r\n") + 1);
  ASSERT_TRUE(temp.starts_with("C:\\")) << temp;
  std::replace(temp.begin(), temp.end(), '\\', '/');
  const std::filesystem::path folder = drive_c_ / temp.substr(3);
  const auto scratch_folders = [&folder] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("quorvel-")) names.push_back(name);
    }
    return names;
  };
  std::filesystem::create_directories(folder / "quorvel-4000002-0");
  testing_support::WriteBytes(folder / "quorvel-4000002-0" / "set.bat", "@echo off\r\n");

  PtyProcess p = Start();
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", kWait)) << p.terminal();
  ASSERT_TRUE(p.WaitForRawInput(kWait)) << p.terminal();
  const std::vector<std::string> running = scratch_folders();
  ASSERT_EQ(running.size(), 1u) << testing::PrintToString(running);
  EXPECT_NE(running[0], "quorvel-4000002-0");
  const std::size_t before = p.terminal().size();

  // What a terminal does with Ctrl-C (the test's terminal passes the key itself on: it
  // starts raw, see Start).
  kill(-p.pid(), SIGINT);
  EXPECT_EQ(p.Wait(60s), 0) << p.terminal();
  EXPECT_EQ(p.standard_output(), "");
  EXPECT_EQ(scratch_folders(), std::vector<std::string>{});
  EXPECT_THAT(p.terminal().substr(before), testing::HasSubstr("\x1b]0;\x07"));
}

// Unattended: --run --cores 1 --json shows the test's lines on the console and writes one
// result object on standard output, a line feed its only line end, whose figures are
// those shown; no core count is stored, no result file written.
TEST_F(WineSession, UnattendedRunWritesOneResultObject) {
  folder_ = testing_support::MakeTempDir();
  PtyProcess p({.program = QUORVEL_WINE,
                .args = {exe_, "--run", "--cores", "1", "--json"},
                .env = {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"},
                .cwd = folder_,
                .rows = 25,
                .raw = true});
  ASSERT_EQ(p.Wait(300s), 0) << p.terminal();
  const std::string out = p.standard_output();
  ASSERT_TRUE(out.ends_with("\n")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(out.find('\r'), std::string::npos) << out;
  const auto r = nlohmann::ordered_json::parse(out);

  EXPECT_EQ(r["cores"], 1);
  ASSERT_EQ(r["runs"].size(), 10u);
  for (const auto& run : r["runs"]) EXPECT_EQ(run["clock"], "time-of-day");
  EXPECT_GE(r["machine"]["logical_processors"].get<int>(), 1);
  // Wine's systeminfo writes an empty report: four empty lines for one core.
  EXPECT_EQ(r["system"], nlohmann::ordered_json({"", "", "", ""}));
  EXPECT_TRUE(r["result_file"].is_null());

  // The figures as the console showed them.
  char figure[16];
  std::snprintf(figure, sizeof figure, "%.2f", r["average"].get<double>());
  std::string shown = p.terminal();
  EraseTitles(shown);
  EraseAll(shown, kShow);  // Wine shows and hides the cursor around every write
  EraseAll(shown, kHide);
  EXPECT_THAT(shown, testing::HasSubstr(std::string(figure) + "秒"));
  const auto expected = testing_support::ExpectedScoreLines(figure);
  ASSERT_TRUE(expected) << "the score lines of " << figure << " cannot be worked out here";
  if (r["score"].is_null()) {
    EXPECT_EQ(std::string(figure), "0.00");
  } else {
    char score[32];
    std::snprintf(score, sizeof score, " %.3f分", r["score"].get<double>());
    EXPECT_TRUE(expected->score.ends_with(score)) << expected->score;
    EXPECT_THAT(shown, testing::HasSubstr(score + 1));  // Wine may draw the blank as a move
    EXPECT_EQ(expected->score, "  您的CPU的得分为:" + r["bar"].get<std::string>() + score);
  }
  EXPECT_EQ(r["grade"].is_null(), expected->grade == "  您的计算机运算性能评价为:");

  EXPECT_FALSE(std::filesystem::exists(drive_c_ / "cputest.dat"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(WineSession, AnEntryThatIsNoNumberStopsWithAReportOnStandardOutput) {
  struct Case {
    const char* keys;
    int code;
  };
  // A letter after the digit, and Ctrl-Z, which ends the console's input.
  for (const auto& c : {Case{"1a\r", 106}, Case{"\x1a\r", 100}}) {
    std::error_code ignored;
    std::filesystem::remove(drive_c_ / "cputest.dat", ignored);
    PtyProcess p = Start();
    ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", kWait)) << p.terminal();
    ASSERT_TRUE(p.WaitForRawInput(kWait)) << p.terminal();
    p.Type(c.keys);
    EXPECT_EQ(p.Wait(60s), c.code) << p.terminal();
    EXPECT_THAT(p.standard_output(),
                testing_support::FullyMatches("Runtime error " + std::to_string(c.code) +
                                              R"( at \$[0-9A-F]{8}\r\n(  \$[0-9A-F]{8}\r\n)+\r\n)"))
        << c.keys;
    // No count was stored: the file holds only the probe's mark, and the next start asks
    // again.
    EXPECT_EQ(testing_support::ReadBytes((drive_c_ / "cputest.dat").string()), "@ \r\n") << c.keys;
  }
}

}  // namespace
