// The real program in a terminal of its own, typed at as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/score_lines.h"
#include "host/encoding.h"
#include "support/pty_process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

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

std::string FileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char kBoxTop[] = "       ************************************************************";

// Answers both prompts for the core count with `count`.
void EnterCoreCount(PtyProcess& p, const std::string& count) {
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", 10s)) << p.terminal();
  p.Type(count + "\r");
  ASSERT_TRUE(p.WaitFor("请再次输入您的CPU核心数量：", 10s)) << p.terminal();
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

// The terminal's stream from `from` on, cut into the frames between clear-screen
// sequences, with the terminal's own CR before each line end taken out again.
std::vector<std::string> Frames(const std::string& stream, std::size_t from) {
  const std::string clear = "\x1b[H\x1b[2J";
  std::vector<std::string> frames;
  std::size_t at = stream.find(clear, from);
  while (at != std::string::npos) {
    const std::size_t next = stream.find(clear, at + clear.size());
    std::string frame = stream.substr(at + clear.size(), next - (at + clear.size()));
    for (std::size_t cr; (cr = frame.find("\r\r\n")) != std::string::npos;) frame.erase(cr, 1);
    frames.push_back(frame);
    at = next;
  }
  return frames;
}

// One run in a terminal of 25 rows on a fresh drive C: the window title and banner, the
// first-run wizard, a test saved to the result file, a new core count, and the farewell
// box scrolled up in 37 frames of 600 ms each.
GTEST_TEST(Session, WizardTestRunSavedResetAndFarewell) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"},
                .cwd = home,
                .rows = 25});

  ASSERT_TRUE(p.WaitFor(
      "\x1b]0;Quorvel -- quorvel v1.7   制作：BY QUIRN    版本：v1.7   QQ:271828\x07", 10s))
      << p.terminal();
  ASSERT_TRUE(p.WaitFor(kBoxTop, 10s)) << p.terminal();
  // a fresh drive C: the first-run wizard asks for the core count
  ASSERT_TRUE(p.WaitFor("系统初始化向导...", 10s)) << p.terminal();
  ASSERT_NO_FATAL_FAILURE(EnterCoreCount(p, "1"));
  ASSERT_TRUE(p.WaitFor("系统初始化完成。", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("选项：", 10s)) << p.terminal();
  EXPECT_FALSE(std::filesystem::exists(home + "/set.bat"));
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("正在测试中", 10s)) << p.terminal();
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(p.WaitFor("正在进行第" + std::to_string(run) + "次测试", 120s)) << p.terminal();
  }
  ASSERT_TRUE(p.WaitFor("测试完毕！", 120s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("您是否需要保存测试结果(y:是  n:否)：", 10s)) << p.terminal();
  p.Type("y\r");
  ASSERT_TRUE(p.WaitFor("  文件名为：CPU运算速度测试结果", 60s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请按回车键继续...", 10s)) << p.terminal();
  const std::string screen = p.terminal();
  p.Type("\r");
  ASSERT_TRUE(p.WaitFor("\x1b[H\x1b[2J", 10s)) << p.terminal();  // the screen is cleared
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();

  // The count is hidden and system while the menu waits; choice 3 stores a new one.
  const std::string dat = home + "/.local/share/quorvel/drive_c/cputest.dat";
  const std::string hidden_system = "A  SH      " + dat;
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));
  p.Type("3\r");
  ASSERT_NO_FATAL_FAILURE(EnterCoreCount(p, "2"));
  ASSERT_TRUE(p.WaitFor("重设CPU核数完成。", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
  EXPECT_EQ(FileBytes(dat), "2\r\n");
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));

  const std::size_t farewell_from = p.terminal().size();
  const auto quit_at = std::chrono::steady_clock::now();
  p.Type("2\r");
  EXPECT_EQ(p.Wait(120s), 0) << p.terminal();
  EXPECT_GE(std::chrono::steady_clock::now() - quit_at, 22200ms);
  EXPECT_EQ(p.standard_output(), "");

  // After the menu's clear, 37 frames, each ended by a clear; nothing after the last.
  const std::vector<std::string> frames = Frames(p.terminal(), farewell_from);
  ASSERT_EQ(frames.size(), 37u + 1) << p.terminal().substr(farewell_from);
  std::string first;  // frame 1: 24 empty lines, then the box's top line
  for (int i = 0; i < 24; ++i) first += "\r\n";
  EXPECT_EQ(frames[0], first + kBoxTop + "\r\n");
  EXPECT_EQ(frames[36], std::string(kBoxTop) + "\r\n");  // frame 37: the box's bottom line
  EXPECT_EQ(frames[37], "");
  EXPECT_THAT(CoreCountAttributes(home), testing::HasSubstr(hidden_system));  // between runs

  // What the screen showed, from the average to the save prompt.
  const auto shown = LinesBetween(screen, "  您的CPU平均用时为：", "  您是否需要保存");
  ASSERT_GE(shown.size(), 6u) << screen;
  const std::string average_prefix = "  您的CPU平均用时为：  ";
  ASSERT_TRUE(shown[0].starts_with(average_prefix) && shown[0].ends_with("秒")) << shown[0];
  const std::string figure =
      shown[0].substr(average_prefix.size(), shown[0].size() - average_prefix.size() - 3);
  const std::string& score_line = shown[1];
  const std::string& grade_line = shown[5];

  // The file holds the same figures, in GBK with CR LF.
  const std::string file =
      rt::GbkToUtf8(FileBytes(std::filesystem::path(home) / " CPU运算速度-测试结果.txt"));
  const std::string no_grade = grade_line == "  您的计算机运算性能评价为:" ? "" : "\r\n";
  EXPECT_NE(file.find("\r\n  您的CPU平均用时为：" + figure + "秒\r\n" + score_line +
                      "\r\n\r\n  计算机性能评价共分为7个等级，其中1级为最好，7级为最差。\r\n\r\n" +
                      grade_line + "\r\n" + no_grade + std::string(85, '*') + "\r\n"),
            std::string::npos)
      << "screen:\n"
      << screen << "\nfile:\n"
      << file;

  // The score, bar and grade follow from the figure shown.
  if (const auto expected = testing_support::ExpectedScoreLines(figure)) {
    EXPECT_EQ(score_line, expected->score);
    EXPECT_EQ(grade_line, expected->grade);
  }
}

GTEST_TEST(Session, ABadEntryReportsOnStandardOutput) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME="},
                .cwd = home});
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", 10s)) << p.terminal();
  p.Type("1a\r");
  EXPECT_EQ(p.Wait(10s), 106);
  EXPECT_THAT(
      p.standard_output(),
      testing::MatchesRegex("Runtime error 106 at \\$[0-9A-F]{8}\r\n(  \\$[0-9A-F]{8}\r\n)+\r\n"));
}

}  // namespace
