// The real program in a terminal of its own, typed at as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

const char kBoxTop[] = "       ************************************************************";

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

// One run in a terminal of 25 rows from the start screen to the farewell: the window
// title, a test, and the farewell box scrolled up in 37 frames of 600 ms each.
GTEST_TEST(Session, MenuTestRunAndExit) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"},
                .cwd = home,
                .rows = 25});

  ASSERT_TRUE(p.WaitFor(
      "\x1b]0;Quorvel -- quorvel v1.7   制作：BY QUIRN    版本：v1.7   QQ:271828\x07", 10s))
      << p.terminal();
  ASSERT_TRUE(p.WaitFor(kBoxTop, 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("选项：", 10s)) << p.terminal();
  EXPECT_FALSE(std::filesystem::exists(home + "/set.bat"));
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("正在测试中", 10s)) << p.terminal();
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(p.WaitFor("正在进行第" + std::to_string(run) + "次测试", 120s)) << p.terminal();
  }
  ASSERT_TRUE(p.WaitFor("测试完毕！", 120s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("您的CPU平均用时为：  ", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("秒", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请按回车键继续...", 10s)) << p.terminal();
  p.Type("\r");
  ASSERT_TRUE(p.WaitFor("\x1b[H\x1b[2J", 10s)) << p.terminal();  // the screen is cleared
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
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
}

GTEST_TEST(Session, ABadMenuEntryReportsOnStandardOutput) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME="},
                .cwd = home});
  ASSERT_TRUE(p.WaitFor("  ", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("\xef\xbc\x9a", 10s)) << p.terminal();  // the prompt's "："
  p.Type("1a\r");
  EXPECT_EQ(p.Wait(10s), 106);
  EXPECT_THAT(
      p.standard_output(),
      testing::MatchesRegex("Runtime error 106 at \\$[0-9A-F]{8}\n(  \\$[0-9A-F]{8}\n)+\n"));
}

}  // namespace
