#include "cmd/report.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/fake_host.h"

namespace {

using quorvel::cmd::HostFacts;
using quorvel::cmd::SystemReport;
using testing_support::Gbk;

// The report's lines, numbered from 1 (lines[0] is unused); every line must end with
// CR LF.
std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines{""};
  std::size_t at = 0;
  for (std::size_t end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(report.substr(at, end - at));
  }
  EXPECT_EQ(at, report.size()) << "the last line must end with CR LF";
  return lines;
}

// A labelled line: the label padded with blanks to 18 columns, then the value.
std::string Labelled(const char* label, const std::string& value) {
  std::string line = Gbk(label);
  line.resize(18, ' ');
  return line + value;
}

std::string Processor(const char* description) {
  return std::string(18, ' ') + description;
}

std::string CpuInfo(int count, const std::string& block) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "processor\t: " + std::to_string(i) + "\n" + block + "\n";
  return text;
}

const char kMemInfo[] =
    "MemTotal:       25027584 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:   12000000 kB\n"
    "SwapTotal:       2097152 kB\n"
    "SwapFree:        1048576 kB\n";

HostFacts IntelHost() {
  HostFacts f;
  f.hostname = "desk\n";
  f.os_release = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
  f.kernel_release = "6.1.0-18-amd64";
  f.kernel_version = "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1";
  f.machine = "x86_64";
  f.cpuinfo = CpuInfo(2,
                      "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
                      "model name\t: Intel(R) Xeon(R) Gold 5120 CPU @ 2.20GHz\n"
                      "stepping\t: 7\ncpu MHz\t\t: 2194.843\n");
  f.cpu_max_khz = "2200000\n";
  f.meminfo = kMemInfo;
  f.sys_vendor = "Dell Inc.\n";
  f.product_name = "OptiPlex 7070\n";
  f.bios_vendor = "Dell Inc.\n";
  f.bios_version = "1.4.2\n";
  f.bios_date = "08/05/2019\n";
  f.boot_time = quorvel::cmd::LocalTime{2024, 1, 5, 9, 3, 12};
  f.locale = "zh_CN.UTF-8";
  f.time_zone = "Asia/Shanghai";
  f.utc_offset_seconds = 8 * 3600;
  return f;
}

GTEST_TEST(SystemReport, TwoProcessorIntelHost) {
  const auto lines = Lines(SystemReport(IntelHost()));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], Labelled("主机名:", "desk"));
  EXPECT_EQ(lines[3], Labelled("OS 名称:", "Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(lines[12], Labelled("系统启动时间:", "2024/1/5, 9:03:12"));
  EXPECT_EQ(lines[13], Labelled("系统制造商:", "Dell Inc."));
  EXPECT_EQ(lines[15], Labelled("系统类型:", "x64-based PC"));
  EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 2 个处理器。")));
  EXPECT_EQ(lines[17],
            Processor("[01]: Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz"));
  EXPECT_EQ(lines[18],
            Processor("[02]: Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz"));
  EXPECT_EQ(lines[19], Labelled("BIOS 版本:", "Dell Inc. 1.4.2, 2019/8/5"));
  EXPECT_EQ(lines[25], Labelled("时区:", "(UTC+08:00) Asia/Shanghai"));
  EXPECT_EQ(lines[26], Labelled("物理内存总量:", "24,441 MB"));
  EXPECT_EQ(lines[27], Labelled("可用的物理内存:", "11,718 MB"));
  EXPECT_EQ(lines[28], Labelled("虚拟内存: 最大值:", "26,489 MB"));
  EXPECT_EQ(lines[29], Labelled("虚拟内存: 可用:", "12,742 MB"));
  EXPECT_EQ(lines[30], Labelled("虚拟内存: 使用中:", "13,746 MB"));
}

GTEST_TEST(SystemReport, SixtyFourProcessorAmdHost) {
  HostFacts f = IntelHost();
  f.cpuinfo = CpuInfo(64,
                      "vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n"
                      "stepping\t: 0\ncpu MHz\t\t: 2994.375\n");
  f.cpu_max_khz = "";  // no cpufreq: the processor's own figure
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 64);
  EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 64 个处理器。")));
  EXPECT_EQ(lines[17],
            Processor("[01]: AMD64 Family 23 Model 49 Stepping 0 AuthenticAMD ~2994 Mhz"));
  EXPECT_EQ(lines[80],
            Processor("[64]: AMD64 Family 23 Model 49 Stepping 0 AuthenticAMD ~2994 Mhz"));
  EXPECT_EQ(lines[81], Labelled("BIOS 版本:", "Dell Inc. 1.4.2, 2019/8/5"));
  EXPECT_EQ(lines[24 + 64], Labelled("物理内存总量:", "24,441 MB"));
  EXPECT_EQ(lines[25 + 64], Labelled("可用的物理内存:", "11,718 MB"));
}

GTEST_TEST(SystemReport, ArmHostWithoutFamilyNumbers) {
  HostFacts f = IntelHost();
  f.machine = "aarch64";
  f.cpu_max_khz = "";
  // A kernel that adds a machine-wide block after the processors: it names no processor.
  f.cpuinfo = CpuInfo(4,
                      "BogoMIPS\t: 50.00\nFeatures\t: fp asimd evtstrm\n"
                      "CPU implementer\t: 0x41\nCPU architecture: 8\nCPU variant\t: 0x3\n"
                      "CPU part\t: 0xd0c\nCPU revision\t: 1\n") +
              "Hardware\t: BCM2835\nRevision\t: c03111\n";
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 4);
  EXPECT_EQ(lines[15], Labelled("系统类型:", "ARM64-based PC"));
  EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 4 个处理器。")));
  EXPECT_EQ(lines[17], Processor("[01]: ARMv8 (64-bit) Family 8 Model D0C Revision 1"));
  EXPECT_EQ(lines[20], Processor("[04]: ARMv8 (64-bit) Family 8 Model D0C Revision 1"));
  EXPECT_EQ(lines[28], Labelled("物理内存总量:", "24,441 MB"));

  // Nothing but the processor numbers: the architecture alone.
  f.cpuinfo = CpuInfo(2, "BogoMIPS\t: 50.00\n");
  const auto bare = Lines(SystemReport(f));
  ASSERT_EQ(bare.size(), 1u + 28 + 2);
  EXPECT_EQ(bare[17], Processor("[01]: ARMv8 (64-bit)"));
}

GTEST_TEST(SystemReport, UnreadableFilesLeaveBlanksAndKeepThePositions) {
  HostFacts f = IntelHost();
  f.sys_vendor = f.product_name = f.bios_vendor = f.bios_version = f.bios_date = "";
  f.meminfo = "";
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[13], Labelled("系统制造商:", ""));
  EXPECT_EQ(lines[14], Labelled("系统型号:", ""));
  EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 2 个处理器。")));
  EXPECT_EQ(lines[19], Labelled("BIOS 版本:", ""));
  EXPECT_EQ(lines[26], Labelled("物理内存总量:", ""));
  EXPECT_EQ(lines[27], Labelled("可用的物理内存:", ""));

  // No /proc/cpuinfo at all: the count of online processors, one line each.
  f.cpuinfo = "";
  f.online_cpus = 3;
  const auto counted = Lines(SystemReport(f));
  ASSERT_EQ(counted.size(), 1u + 28 + 3);
  EXPECT_EQ(counted[16], Labelled("处理器:", Gbk("安装了 3 个处理器。")));
  EXPECT_EQ(counted[19], Processor("[03]: x86_64 ~2200 Mhz"));
}

GTEST_TEST(SystemReport, TimeZoneOffsets) {
  struct Case {
    long offset;
    std::string shown;
  };
  const Case cases[] = {
      {0, "(UTC+00:00) Asia/Shanghai"},
      {-5 * 3600, "(UTC-05:00) Asia/Shanghai"},
      {5 * 3600 + 45 * 60, "(UTC+05:45) Asia/Shanghai"},
      {-(9 * 3600 + 30 * 60), "(UTC-09:30) Asia/Shanghai"},
      // Offsets no clock gives: still a line in its place, and no overflow on the way.
      {LONG_MIN, sizeof(long) == 8 ? "(UTC-2562047788015215:30) Asia/Shanghai"
                                   : "(UTC-596523:14) Asia/Shanghai"},
  };
  for (const Case& c : cases) {
    HostFacts f = IntelHost();
    f.utc_offset_seconds = c.offset;
    const auto lines = Lines(SystemReport(f));
    ASSERT_EQ(lines.size(), 1u + 28 + 2) << c.offset;
    EXPECT_EQ(lines[25], Labelled("时区:", c.shown)) << c.offset;
  }
}

GTEST_TEST(SystemReport, ValuesCannotBreakTheLayout) {
  HostFacts f = IntelHost();
  f.hostname = "evil\x1b]0;owned\x07\r\nname";
  f.os_release = "PRETTY_NAME=\"say \\\"hi\\\"\"\n";
  f.meminfo = "MemTotal: 99999999999999999999999 kB\n";
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[2], Labelled("主机名:", "evil ]0;owned   name"));
  EXPECT_EQ(lines[3], Labelled("OS 名称:", "say \"hi\""));
  EXPECT_EQ(lines[26], Labelled("物理内存总量:", ""));
}

}  // namespace
