// The real program in a terminal of its own, typed at as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/pty_process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

GTEST_TEST(Session, MenuTestRunAndExit) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"},
                .cwd = home});

  // a fresh drive C: the first-run wizard asks for the core count
  ASSERT_TRUE(p.WaitFor("系统初始化向导...", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", 10s)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("请再次输入您的CPU核心数量：", 10s)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("系统初始化完成。", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("选项：", 10s)) << p.terminal();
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
  p.Type("2\r");
  EXPECT_EQ(p.Wait(120s), 0) << p.terminal();
  EXPECT_EQ(p.standard_output(), "");
}

GTEST_TEST(Session, ABadEntryReportsOnStandardOutput) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel",
                .env = {"HOME=" + home, "XDG_DATA_HOME="},
                .cwd = home});
  ASSERT_TRUE(p.WaitFor("请输入您的CPU核心数量：", 10s)) << p.terminal();
  p.Type("1a\r");
  EXPECT_EQ(p.Wait(10s), 106);
  EXPECT_THAT(p.standard_output(),
              testing::MatchesRegex("Runtime error 106 at \\$[0-9A-F]{8}\n(  \\$[0-9A-F]{8}\n)+\n"));
}

}  // namespace
