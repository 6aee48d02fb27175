// quorvel.exe, the Windows build, under Wine in a terminal of its own.
//
// Started from a terminal, Wine gives the program a console whose buffer it draws on
// that terminal in the locale's encoding (UTF-8 here), and whose line input reads the
// keys typed there.  The program's standard output stays apart, as on Windows.
//
// QUORVEL_WINDOWS_EXE names the program (the windows-e2e test preset sets it, with a
// Wine prefix of the Windows build tree).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/matchers.h"
#include "support/pty_process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

class WineSession : public testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("QUORVEL_WINDOWS_EXE");
    if (exe == nullptr || *exe == '\0') {
      GTEST_SKIP() << "QUORVEL_WINDOWS_EXE is not set: run the windows-e2e test preset";
    }
    exe_ = exe;
    ASSERT_TRUE(std::filesystem::exists(exe_)) << exe_ << ": build the windows preset first";
  }

  // quorvel.exe under Wine, in a new empty current folder.  Wine's console takes the
  // terminal into raw mode only when the program first reads; keys typed before that
  // would meet the terminal's line discipline, which turns Enter into a line feed that
  // Wine's console takes for Ctrl-J.  So the terminal starts raw, as Wine would set it.
  PtyProcess Start() {
    const std::string folder = testing_support::MakeTempDir();
    return PtyProcess({.program = QUORVEL_WINE,
                       .args = {exe_},
                       .env = {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"},
                       .cwd = folder,
                       .raw = true});
  }

  std::string exe_;
};

TEST_F(WineSession, MenuTestRunAndExit) {
  PtyProcess p = Start();
  // Wine's start-up is slow, above all when it first sets up its prefix.
  ASSERT_TRUE(p.WaitFor("选项：", 120s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor(" 2.退出程序", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
  p.Type("1\r");
  ASSERT_TRUE(p.WaitFor("正在测试中", 10s)) << p.terminal();
  // Wine draws each write on its own, between cursor controls, and blanks as cursor
  // moves: what one line shows is waited for piece by piece.
  for (int run = 1; run <= 10; ++run) {
    ASSERT_TRUE(p.WaitFor("正在进行第", 120s)) << p.terminal();
    ASSERT_TRUE(p.WaitFor(std::to_string(run), 10s)) << p.terminal();
    ASSERT_TRUE(p.WaitFor("次测试", 10s)) << p.terminal();
  }
  ASSERT_TRUE(p.WaitFor("测试完毕！", 120s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("您的CPU平均用时为：", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("秒", 10s)) << p.terminal();
  ASSERT_TRUE(p.WaitFor("请按回车键继续...", 10s)) << p.terminal();
  p.Type("\r");
  ASSERT_TRUE(p.WaitFor("  请输入选项：", 10s)) << p.terminal();
  p.Type("2\r");
  EXPECT_EQ(p.Wait(60s), 0) << p.terminal();
  EXPECT_EQ(p.standard_output(), "");
}

TEST_F(WineSession, AnEntryThatIsNoNumberStopsWithAReportOnStandardOutput) {
  struct Case {
    const char* keys;
    int code;
  };
  // A letter after the digit, and Ctrl-Z, which ends the console's input.
  for (const auto& c : {Case{"1a\r", 106}, Case{"\x1a\r", 100}}) {
    PtyProcess p = Start();
    ASSERT_TRUE(p.WaitFor("  请输入选项：", 120s)) << p.terminal();
    p.Type(c.keys);
    EXPECT_EQ(p.Wait(60s), c.code) << p.terminal();
    EXPECT_THAT(p.standard_output(),
                testing_support::FullyMatches("Runtime error " + std::to_string(c.code) +
                                              R"( at \$[0-9A-F]{8}\r\n(  \$[0-9A-F]{8}\r\n)+\r\n)"))
        << c.keys;
  }
}

}  // namespace
