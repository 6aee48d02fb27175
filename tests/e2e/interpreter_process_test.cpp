// quorvel-cmd as a program of its own, started the way quorvel starts it, and quorvel
// without it beside it.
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
#include "support/fake_host.h"
#include "support/pty_process.h"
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
  EXPECT_EQ(Run({"/c", "title", "Quorvel", "--", testing_support::Gbk("版本：v1.7")}, &terminal),
            0);
  // The title arrives in the terminal's encoding (UTF-8 here).
  EXPECT_NE(terminal.find("\x1b]0;Quorvel -- 版本：v1.7\x07"), std::string::npos) << terminal;

  // kCommandNotFound, of which a POSIX exit status keeps the low 8 bits.
  EXPECT_EQ(Run({"/c", "frobnicate"}, &terminal), rt::kCommandNotFound % 256);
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
  if (geteuid() != 0) GTEST_SKIP() << "binding a file over /proc/cpuinfo needs root";
  if (std::system("/usr/bin/unshare --mount /bin/true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "this machine allows no mount namespace (unshare --mount)";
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

  // The processors are described as the machine quorvel-cmd runs on names them.
  utsname un{};
  ASSERT_EQ(uname(&un), 0);
  const std::string architecture =
      std::string_view(un.machine) == "aarch64" ? "ARMv8 (64-bit)" : un.machine;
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

// Without quorvel-cmd beside it, quorvel goes on unreported: no title, the title batch
// stays behind, the banner appears; then the core-count file, which the probe batch never
// made, cannot be opened: run-time error 2.
TEST_F(InterpreterProcess, AMissingInterpreterIsNotReported) {
  const std::string bin = testing_support::MakeTempDir();
  std::filesystem::copy_file(testing_support::BinaryDir() + "/quorvel", bin + "/quorvel");
  PtyProcess p({.program = bin + "/quorvel",
                .env = {"HOME=" + home_, "XDG_DATA_HOME=", "LC_ALL=C.UTF-8"},
                .cwd = home_});
  EXPECT_EQ(p.Wait(10s), 2) << p.terminal();
  EXPECT_EQ(p.terminal().find("\x1b]0;"), std::string::npos);
  EXPECT_NE(p.terminal().find("Quorvel"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(home_ + "/set.bat"));
  EXPECT_THAT(p.standard_output(), testing::StartsWith("Runtime error 2 at $"));
  std::filesystem::remove_all(bin);
}

}  // namespace
