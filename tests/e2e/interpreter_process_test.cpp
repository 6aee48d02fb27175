// quorvel-cmd as a program of its own, started the way quorvel starts it, and quorvel
// without it beside it.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "support/environment.h"
#include "support/fake_host.h"
#include "support/lacking.h"
#include "support/pty_process.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyProcess;

class InterpreterProcess : public testing::Test {
 protected:
  ~InterpreterProcess() override { std::filesystem::remove_all(home_); }

  // Runs quorvel-cmd with `args` in a terminal of its own; its exit status.
  int Run(std::vector<std::string> args, std::string* terminal = nullptr) {
    PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel-cmd",
                  .args = std::move(args),
                  .env = {"XDG_DATA_HOME=" + home_, "LC_ALL=C.UTF-8"},
                  .cwd = home_});
    const int status = p.Wait(10s);
    EXPECT_EQ(p.standard_output(), "");  // the console is the terminal, never standard output
    if (terminal != nullptr) *terminal = p.terminal();
    return status;
  }
  std::string DriveC(const std::string& name) { return home_ + "/quorvel/drive_c/" + name; }

  std::string home_ = testing_support::MakeTempDir();
};

TEST_F(InterpreterProcess, TheProbeLineAppendsItsBytes) {
  // quorvel hands over "/c" and the rest of the line as one argument.
  EXPECT_EQ(Run({"/c", "echo @ >>c:\\cputest.dat"}), 0);
  EXPECT_EQ(Run({"/c", "echo @ >>c:\\cputest.dat"}), 0);
  EXPECT_EQ(testing_support::ReadBytes(DriveC("cputest.dat")), "@ \r\n@ \r\n");
}

TEST_F(InterpreterProcess, AttributesLastFromOneRunToTheNext) {
  ASSERT_EQ(Run({"/c", "echo 4 >c:\\cputest.dat"}), 0);
  ASSERT_EQ(Run({"/c", "attrib +s +h  c:\\cputest.dat"}), 0);
  std::string terminal;
  EXPECT_EQ(Run({"/c", "attrib", "c:\\cputest.dat"}, &terminal), 0);
  EXPECT_NE(terminal.find("A  SH      " + DriveC("cputest.dat")), std::string::npos) << terminal;
  EXPECT_NE(Run({"/c", "echo 5 >c:\\cputest.dat"}, &terminal), 0);
  EXPECT_NE(terminal.find("拒绝访问。"), std::string::npos) << terminal;
}

TEST_F(InterpreterProcess, TitleAndAnUnknownCommandOnTheTerminal) {
  std::string terminal;
  // Its arguments are GBK, as quorvel hands them over.
  const std::string version = std::string("版本：v").append(testing_support::kVersion);
  EXPECT_EQ(Run({"/c", "title", "Quorvel", "--", testing_support::Gbk(version)}, &terminal), 0);
  // The title arrives in the terminal's encoding (UTF-8 here).
  EXPECT_NE(terminal.find("\x1b]0;Quorvel -- " + version + "\x07"), std::string::npos) << terminal;
  // A control byte could end the sequence early and start another: they are left out.
  EXPECT_EQ(Run({"/c", "title a\x07\x1b[2Jb"}, &terminal), 0);
  EXPECT_NE(terminal.find("\x1b]0;a[2Jb\x07"), std::string::npos) << terminal;

  // kCommandNotFound, of which a POSIX exit status keeps the low 8 bits.
  EXPECT_EQ(Run({"/c", "frobnicate"}, &terminal), host::kCommandNotFound % 256);
  EXPECT_NE(terminal.find("'frobnicate' 不是内部或外部命令，也不是可运行的程序"), std::string::npos)
      << terminal;
}

// ".." at the top of drive C stays there, as at the root of a Windows drive: no command
// reaches a file outside the drive-C folder.
TEST_F(InterpreterProcess, DriveCNamesStayInsideIt) {
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  // What c:\..\..\outside.txt would name, were ".." followed out of drive C.
  const std::string outside = home_ + "/outside.txt";
  std::ofstream(outside, std::ios::binary) << "mine\r\n";

  EXPECT_EQ(Run({"/c", "echo hi >c:\\..\\..\\x.txt"}), 0);
  EXPECT_EQ(read(DriveC("x.txt")), "hi \r\n");
  EXPECT_FALSE(std::filesystem::exists(home_ + "/x.txt"));

  EXPECT_EQ(Run({"/c", "attrib +h +s C:\\a\\..\\..\\..\\outside.txt"}), 1);
  EXPECT_EQ(Run({"/c", "del /q c:\\..\\..\\outside.txt"}), 1);
  EXPECT_EQ(read(outside), "mine\r\n");
  EXPECT_EQ(posix::GetAttributes(outside), 0u);
}

// The report from a machine's own files: a stored /proc/cpuinfo of a single-board
// computer bound over the real one, and its clocks and device tree in a /sys of its own,
// in a mount namespace (root only, through unshare).
TEST_F(InterpreterProcess, TheReportOfABoardFromItsOwnFiles) {
  if (geteuid() != 0)
    GTEST_SKIP() << testing_support::Lacking("root, to bind a file over /proc/cpuinfo");
  if (std::system("/usr/bin/unshare --mount -- /bin/sh -c "
                  "'mount -t tmpfs tmpfs /sys' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << testing_support::Lacking(
        "a mount namespace (unshare --mount) and the mount program (package mount)");
  }
  const std::string script =
      "set -e\n"
      "mount --bind \"$CPUINFO\" /proc/cpuinfo\n"
      "mount -t tmpfs tmpfs /sys\n"
      "for n in 0 1 2 3; do\n"
      "  mkdir -p /sys/devices/system/cpu/cpu$n/cpufreq\n"
      "  echo 1500000 >/sys/devices/system/cpu/cpu$n/cpufreq/cpuinfo_max_freq\n"
      "done\n"
      "mkdir -p /sys/firmware/devicetree/base\n"
      "printf 'Raspberry Pi 4 Model B Rev 1.4\\0' >/sys/firmware/devicetree/base/model\n"
      "printf 'raspberrypi,4-model-b\\0brcm,bcm2711\\0' >/sys/firmware/devicetree/base/compatible\n"
      "exec \"$@\"\n";
  PtyProcess p({.program = "/usr/bin/unshare",
                .args = {"--mount", "--", "/bin/sh", "-c", script, "sh",
                         testing_support::BinaryDir() + "/quorvel-cmd", "/c", "systeminfo"},
                .env = {"XDG_DATA_HOME=" + home_, "LC_ALL=C.UTF-8",
                        "CPUINFO=" QUORVEL_CPUINFO_DIR "/raspberry_pi_4.txt"},
                .cwd = home_});
  ASSERT_EQ(p.Wait(10s), 0) << p.terminal();

  // The processors are described as the machine quorvel-cmd runs on names them: a
  // 32-bit ARM system ("armv7l") by its architecture's version.
  utsname un{};
  ASSERT_EQ(uname(&un), 0);
  const std::string_view machine = un.machine;
  std::string architecture(machine);
  if (machine == "aarch64") {
    architecture = "ARMv8 (64-bit)";
  } else if (machine.starts_with("armv") && machine.size() > 4 && machine[4] >= '0' &&
             machine[4] <= '9') {
    architecture = "ARMv" + std::string(1, machine[4]) + " (32-bit)";
  }
  const std::string core = architecture + " Family 8 Model D08 Revision 3 ARM ~1500 Mhz\r\n";
  // The terminal's own CR before each line end taken out again.
  std::string written = p.terminal();
  for (std::size_t at; (at = written.find("\r\r\n")) != std::string::npos;) written.erase(at, 1);
  std::string_view terminal = written;
  const std::vector<std::string> lines = {"系统制造商:       Raspberry Pi\r\n",
                                          "系统型号:         Raspberry Pi 4 Model B Rev 1.4\r\n",
                                          "处理器:           安装了 4 个处理器。\r\n",
                                          "                  [01]: " + core,
                                          "                  [04]: " + core,
                                          "BIOS 版本:        \r\n"};
  for (const std::string& line : lines) {
    const auto at = terminal.find(line);
    ASSERT_NE(at, std::string_view::npos) << line << "in\n" << p.terminal();
    terminal.remove_prefix(at + line.size());
  }
}

// The clear screen and the window title go only to a terminal that takes them: not with
// TERM=dumb, not to standard error when there is no terminal.  The text is the same.
TEST_F(InterpreterProcess, ControlSequencesOnlyOnATerminal) {
  const std::string quorvel = testing_support::BinaryDir() + "/quorvel";
  // A fresh drive C each time: the core count twice, then a menu entry that names no
  // item, after which the screen is cleared and the menu shown again.
  int runs = 0;
  const auto env = [&] {
    return std::vector<std::string>{"HOME=" + home_, "LC_ALL=C.UTF-8",
                                    "XDG_DATA_HOME=" + home_ + "/" + std::to_string(++runs)};
  };
  const auto on_terminal = [&](const std::string& term) {
    std::vector<std::string> with_term = env();
    with_term.push_back("TERM=" + term);
    PtyProcess p({.program = quorvel, .env = with_term, .cwd = home_});
    const std::pair<const char*, const char*> steps[] = {{"请输入您的CPU核心数量：", "1\r"},
                                                         {"请再次输入您的CPU核心数量：", "1\r"},
                                                         {"请输入选项：", "9\r"},
                                                         {"请输入选项：", "\x04"}};
    for (const auto& [prompt, keys] : steps) {
      EXPECT_TRUE(p.WaitFor(prompt, 10s)) << p.terminal();
      p.Type(keys);
    }
    EXPECT_EQ(p.Wait(10s), host::kInputEnded);
    return p.terminal();
  };
  const std::string xterm = on_terminal("xterm");
  EXPECT_NE(xterm.find("\x1b]0;Quorvel"), std::string::npos) << xterm;
  EXPECT_NE(xterm.find("\x1b[H\x1b[2J"), std::string::npos) << xterm;
  const std::string dumb = on_terminal("dumb");
  EXPECT_EQ(dumb.find('\x1b'), std::string::npos) << dumb;
  EXPECT_NE(dumb.find("Quorvel"), std::string::npos) << dumb;

  // No controlling terminal (a session of its own): the console is standard error.
  std::string command = "cd '" + home_ + "' && env";
  for (const std::string& e : env()) command += " '" + e + "'";
  command +=
      " TERM=xterm setsid '" + quorvel + "' >/dev/null 2>'" + home_ + "/log' <<END\n1\n1\n9\nEND\n";
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), host::kInputEnded);
  const std::string log = testing_support::ReadBytes(home_ + "/log");
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("Quorvel"), std::string::npos) << log;
  EXPECT_NE(log.find("请输入选项：", log.find("请输入选项：") + 1), std::string::npos) << log;
}

// Where the C library cannot open its GBK converter, the program converts with its own
// table: the terminal shows UTF-8 and the result file has its UTF-8 name, the only one.
TEST_F(InterpreterProcess, NoConverterInTheCLibrary) {
  // The figures do not matter: quorvel with an empty workload.
  PtyProcess p({.program = testing_support::BinaryDir() + "/quorvel-quick",
                .env = {"HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/xdg", "LC_ALL=C.UTF-8",
                        "LD_PRELOAD=" QUORVEL_NO_CONVERTER_SHIM,
                        "ASAN_OPTIONS=" + testing_support::GetEnv("ASAN_OPTIONS").value_or("") +
                            ":verify_asan_link_order=0"},
                .cwd = home_});
  // The ten runs are waited for one by one: under emulation each takes tens of seconds.
  std::vector<std::pair<std::string, std::string>> steps = {{"请输入您的CPU核心数量：", "1\r"},
                                                            {"请再次输入您的CPU核心数量：", "1\r"},
                                                            {"请输入选项：", "1\r"}};
  for (int run = 1; run <= 10; ++run) {
    steps.emplace_back("正在进行第" + std::to_string(run) + "次测试", "");
  }
  steps.insert(steps.end(),
               {{"(y:是  n:否)：", "y\r"}, {"请按回车键继续...", "\r"}, {"请输入选项：", "\x04"}});
  for (const auto& [prompt, keys] : steps) {
    ASSERT_TRUE(p.WaitFor(prompt, 120s)) << p.terminal();
    if (!keys.empty()) p.Type(keys);
  }
  EXPECT_EQ(p.Wait(10s), host::kInputEnded) << p.terminal();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{" CPU运算速度-测试结果.txt"});
}

}  // namespace
