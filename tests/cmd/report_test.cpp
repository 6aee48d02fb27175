#include "cmd/report.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_host.h"
#include "support/work_dir.h"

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
  for (int i = 0; i < count; ++i) {
    // Appended piece by piece: GCC 12 misreads "lit" + std::string at -O3 (-Wrestrict).
    text.append("processor\t: ").append(std::to_string(i)).append("\n").append(block).append("\n");
  }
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
  f.cpu_max_khz = {{0, "2200000\n"}, {1, "2200000\n"}};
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

// x86 hosts: Intel's with the highest clock from cpufreq, AMD's with the processor's own
// figure where there is no cpufreq.  Every processor has its line; the lines below them
// move down with their number.
GTEST_TEST(SystemReport, X86Hosts) {
  struct Case {
    const char* what;
    int processors;
    std::string block;  // one processor's lines in /proc/cpuinfo
    std::map<unsigned, std::string> max_khz;
    std::string line;  // each processor's line, after its number
  };
  const Case cases[] = {
      {"Intel",
       2,
       "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
       "model name\t: Intel(R) Xeon(R) Gold 5120 CPU @ 2.20GHz\n"
       "stepping\t: 7\ncpu MHz\t\t: 2194.843\n",
       {{0, "2200000\n"}, {1, "2200000\n"}},
       "Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz"},
      {"AMD",
       64,
       "vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n"
       "stepping\t: 0\ncpu MHz\t\t: 2994.375\n",
       {},
       "AMD64 Family 23 Model 49 Stepping 0 AuthenticAMD ~2994 Mhz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFacts f = IntelHost();
    f.cpuinfo = CpuInfo(c.processors, c.block);
    f.cpu_max_khz = c.max_khz;
    const auto lines = Lines(SystemReport(f));
    const int n = c.processors;
    ASSERT_EQ(lines.size(), 1u + 28 + n);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], Labelled("主机名:", "desk"));
    EXPECT_EQ(lines[3], Labelled("OS 名称:", "Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(lines[12], Labelled("系统启动时间:", "2024/1/5, 9:03:12"));
    EXPECT_EQ(lines[13], Labelled("系统制造商:", "Dell Inc."));
    EXPECT_EQ(lines[15], Labelled("系统类型:", "x64-based PC"));
    EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 " + std::to_string(n) + " 个处理器。")));
    for (int k = 1; k <= n; ++k) {
      const std::string number = (k < 10 ? "[0" : "[") + std::to_string(k) + "]: ";
      EXPECT_EQ(lines[16 + k], Processor((number + c.line).c_str()));
    }
    EXPECT_EQ(lines[17 + n], Labelled("BIOS 版本:", "Dell Inc. 1.4.2, 2019/8/5"));
    EXPECT_EQ(lines[23 + n], Labelled("时区:", "(UTC+08:00) Asia/Shanghai"));
    EXPECT_EQ(lines[24 + n], Labelled("物理内存总量:", "24,441 MB"));
    EXPECT_EQ(lines[25 + n], Labelled("可用的物理内存:", "11,718 MB"));
    EXPECT_EQ(lines[26 + n], Labelled("虚拟内存: 最大值:", "26,489 MB"));
    EXPECT_EQ(lines[27 + n], Labelled("虚拟内存: 可用:", "12,742 MB"));
    EXPECT_EQ(lines[28 + n], Labelled("虚拟内存: 使用中:", "13,746 MB"));
  }
}

GTEST_TEST(SystemReport, ArmHostWithoutFamilyNumbers) {
  HostFacts f = IntelHost();
  f.machine = "aarch64";
  f.cpu_max_khz.clear();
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
  EXPECT_EQ(lines[17], Processor("[01]: ARMv8 (64-bit) Family 8 Model D0C Revision 1 ARM"));
  EXPECT_EQ(lines[20], Processor("[04]: ARMv8 (64-bit) Family 8 Model D0C Revision 1 ARM"));
  EXPECT_EQ(lines[28], Labelled("物理内存总量:", "24,441 MB"));

  // Nothing but the processor numbers: the architecture alone.
  f.cpuinfo = CpuInfo(2, "BogoMIPS\t: 50.00\n");
  const auto bare = Lines(SystemReport(f));
  ASSERT_EQ(bare.size(), 1u + 28 + 2);
  EXPECT_EQ(bare[17], Processor("[01]: ARMv8 (64-bit)"));
}

// A device-tree property of strings: each ends with a NUL byte.
std::string DtStrings(std::initializer_list<std::string_view> strings) {
  std::string property;
  for (std::string_view s : strings) property.append(s).push_back('\0');
  return property;
}

// Stored /proc/cpuinfo files of ARM machines, with what the rest of their /sys says.
struct ArmMachine {
  const char* cpuinfo;  // in fixtures/cpuinfo
  const char* machine = "aarch64";
  std::map<unsigned, std::string> clocks{};
  std::string dt_model{}, dt_compatible{}, sys_vendor{}, product_name{};
  std::string maker{}, model{};                  // lines 13 and 14
  std::string type = "ARM64-based PC";           // line 15
  std::map<int, std::string> processor_lines{};  // by number, from 1
};

const std::string kCortexA72 = "ARMv8 (64-bit) Family 8 Model D08 Revision 3 ARM";
const std::string kKryoSilver = "ARMv8 (64-bit) Family 8 Model 803 Revision 12 Qualcomm ~1766 Mhz";
const std::string kKryoGold = "ARMv8 (64-bit) Family 8 Model 802 Revision 13 Qualcomm ~2957 Mhz";
const std::string kIcestorm = "ARMv8 (64-bit) Family 8 Model 22 Revision 1 Apple ~2064 Mhz";
const std::string kFirestorm = "ARMv8 (64-bit) Family 8 Model 23 Revision 1 Apple ~3204 Mhz";
const std::string kCortexA53 = "ARMv7 (32-bit) Family 7 Model D03 Revision 4 ARM";

const ArmMachine kArmMachines[] = {
    // A single-board computer: the device tree names the board.
    {.cpuinfo = "raspberry_pi_4.txt",
     .clocks = {{0, "1500000\n"}, {1, "1500000\n"}, {2, "1500000\n"}, {3, "1500000\n"}},
     .dt_model = DtStrings({"Raspberry Pi 4 Model B Rev 1.4"}),
     .dt_compatible = DtStrings({"raspberrypi,4-model-b", "brcm,bcm2711"}),
     .maker = "Raspberry Pi",
     .model = "Raspberry Pi 4 Model B Rev 1.4",
     .processor_lines = {{1, kCortexA72 + " ~1500 Mhz"}, {4, kCortexA72 + " ~1500 Mhz"}}},
    // The same board in a container without /sys: the model from the lines the kernel
    // adds to /proc/cpuinfo, no maker, no clock.
    {.cpuinfo = "raspberry_pi_4.txt",
     .model = "Raspberry Pi 4 Model B Rev 1.4",
     .processor_lines = {{1, kCortexA72}, {4, kCortexA72}}},
    // A server: DMI, no cpufreq.
    {.cpuinfo = "neoverse_v1_server.txt",
     .sys_vendor = "Amazon EC2\n",
     .product_name = "c7g.large\n",
     .maker = "Amazon EC2",
     .model = "c7g.large",
     .processor_lines = {{1, "ARMv8 (64-bit) Family 8 Model D40 Revision 1 ARM"},
                         {2, "ARMv8 (64-bit) Family 8 Model D40 Revision 1 ARM"}}},
    // big.LITTLE: two kinds of core, each with its own clock.
    {.cpuinfo = "snapdragon_850.txt",
     .clocks = {{0, "1766400\n"},
                {1, "1766400\n"},
                {2, "1766400\n"},
                {3, "1766400\n"},
                {4, "2956800\n"},
                {5, "2956800\n"},
                {6, "2956800\n"},
                {7, "2956800\n"}},
     .dt_model = DtStrings({"Lenovo Yoga C630"}),
     .dt_compatible = DtStrings({"lenovo,yoga-c630", "qcom,sdm850"}),
     .maker = "Lenovo",
     .model = "Lenovo Yoga C630",
     .processor_lines = {{1, kKryoSilver}, {4, kKryoSilver}, {5, kKryoGold}, {8, kKryoGold}}},
    {.cpuinfo = "apple_m1.txt",
     .clocks = {{0, "2064000\n"},
                {1, "2064000\n"},
                {2, "2064000\n"},
                {3, "2064000\n"},
                {4, "3204000\n"},
                {5, "3204000\n"},
                {6, "3204000\n"},
                {7, "3204000\n"}},
     .dt_model = DtStrings({"Apple Mac mini (M1, 2020)"}),
     .dt_compatible = DtStrings({"apple,j274", "apple,t8103", "apple,arm-platform"}),
     .maker = "Apple",
     .model = "Apple Mac mini (M1, 2020)",
     .processor_lines = {{1, kIcestorm}, {4, kIcestorm}, {5, kFirestorm}, {8, kFirestorm}}},
    // A 64-bit board running a 32-bit system: the 32-bit kernel's words, the same sources.
    {.cpuinfo = "raspberry_pi_3_32bit.txt",
     .machine = "armv7l",
     .clocks = {{0, "1200000\n"}, {1, "1200000\n"}, {2, "1200000\n"}, {3, "1200000\n"}},
     .dt_model = DtStrings({"Raspberry Pi 3 Model B Rev 1.2"}),
     .dt_compatible = DtStrings({"raspberrypi,3-model-b", "brcm,bcm2837"}),
     .maker = "Raspberry Pi",
     .model = "Raspberry Pi 3 Model B Rev 1.2",
     .type = "ARM-based PC",
     .processor_lines = {{1, kCortexA53 + " ~1200 Mhz"}, {4, kCortexA53 + " ~1200 Mhz"}}},
    {.cpuinfo = "raspberry_pi_3_32bit.txt",
     .machine = "armv7l",
     .model = "Raspberry Pi 3 Model B Rev 1.2",
     .type = "ARM-based PC",
     .processor_lines = {{1, kCortexA53}, {4, kCortexA53}}},
};

GTEST_TEST(SystemReport, ArmMachines) {
  for (const ArmMachine& m : kArmMachines) {
    SCOPED_TRACE(m.cpuinfo + (" " + m.model));
    HostFacts f = IntelHost();
    f.machine = m.machine;
    f.cpuinfo =
        testing_support::ReadBytes(std::string(QUORVEL_FIXTURE_DIR "/cpuinfo/") + m.cpuinfo);
    ASSERT_FALSE(f.cpuinfo.empty());
    f.cpu_max_khz = m.clocks;
    f.dt_model = m.dt_model;
    f.dt_compatible = m.dt_compatible;
    f.sys_vendor = m.sys_vendor;
    f.product_name = m.product_name;
    f.bios_vendor = f.bios_version = f.bios_date = "";

    const auto lines = Lines(SystemReport(f));
    const std::size_t n = m.processor_lines.rbegin()->first;
    ASSERT_EQ(lines.size(), 1u + 28 + n);
    EXPECT_EQ(lines[13], Labelled("系统制造商:", m.maker));
    EXPECT_EQ(lines[14], Labelled("系统型号:", m.model));
    EXPECT_EQ(lines[15], Labelled("系统类型:", m.type));
    EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 " + std::to_string(n) + " 个处理器。")));
    for (const auto& [number, description] : m.processor_lines) {
      const std::string index = (number < 10 ? "[0" : "[") + std::to_string(number) + "]: ";
      EXPECT_EQ(lines[16 + number], Processor((index + description).c_str()));
    }
    EXPECT_EQ(lines[17 + n], Labelled("BIOS 版本:", ""));
    EXPECT_EQ(lines[24 + n], Labelled("物理内存总量:", "24,441 MB"));
  }
}

// 32-bit ARM systems are named by the architecture of their machine name, whatever the
// core's own number says: an ARMv6 core's kernel writes "CPU architecture: 7", and a
// 32-bit system on a 64-bit core calls itself armv8l.
GTEST_TEST(SystemReport, Arm32Machines) {
  struct Case {
    const char* machine;
    std::string block;  // one processor's lines in /proc/cpuinfo
    std::string type;   // line 15
    std::string line;   // the processor's line, after its number
  };
  const Case cases[] = {
      {"armv7l",
       "model name\t: ARMv7 Processor rev 4 (v7l)\nCPU implementer\t: 0x41\n"
       "CPU architecture: 7\nCPU variant\t: 0x0\nCPU part\t: 0xd03\nCPU revision\t: 4\n",
       "ARM-based PC", "ARMv7 (32-bit) Family 7 Model D03 Revision 4 ARM"},
      {"armv6l",
       "model name\t: ARMv6-compatible processor rev 7 (v6l)\nCPU implementer\t: 0x41\n"
       "CPU architecture: 7\nCPU variant\t: 0x0\nCPU part\t: 0xb76\nCPU revision\t: 7\n",
       "ARM-based PC", "ARMv6 (32-bit) Family 7 Model B76 Revision 7 ARM"},
      {"armv8l",
       "model name\t: ARMv8 Processor rev 3 (v8l)\nCPU implementer\t: 0x41\n"
       "CPU architecture: 8\nCPU variant\t: 0x0\nCPU part\t: 0xd08\nCPU revision\t: 3\n",
       "ARM-based PC", "ARMv8 (32-bit) Family 8 Model D08 Revision 3 ARM"},
      // Nothing but the processor numbers: the architecture alone.
      {"armv7l", "BogoMIPS\t: 38.40\n", "ARM-based PC", "ARMv7 (32-bit)"},
      // No version number in the name: not named as an ARM system.
      {"armv", "BogoMIPS\t: 38.40\n", "armv-based PC", "armv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine + (" " + c.line));
    HostFacts f = IntelHost();
    f.machine = c.machine;
    f.cpuinfo = CpuInfo(2, c.block);
    f.cpu_max_khz.clear();
    const auto lines = Lines(SystemReport(f));
    ASSERT_EQ(lines.size(), 1u + 28 + 2);
    EXPECT_EQ(lines[15], Labelled("系统类型:", c.type));
    EXPECT_EQ(lines[17], Processor(("[01]: " + c.line).c_str()));
    EXPECT_EQ(lines[18], Processor(("[02]: " + c.line).c_str()));
  }
}

// The stored /proc/cpuinfo of an IBM Z guest, changed by `edit`.
std::string IbmZCpuInfo(const std::function<void(std::string&)>& edit = {}) {
  std::string text = testing_support::ReadBytes(QUORVEL_FIXTURE_DIR "/cpuinfo/ibm_z15_guest.txt");
  EXPECT_FALSE(text.empty());
  if (edit) edit(text);
  return text;
}

// `text` without its line that begins with `start`.
void DropLine(std::string& text, std::string_view start) {
  const auto at = text.find(start);
  ASSERT_NE(at, std::string::npos) << start;
  text.erase(at, text.find('\n', at) + 1 - at);
}

// `text` with `from` replaced by `to` everywhere.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  ASSERT_NE(text.find(from), std::string::npos) << from;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// IBM Z: no DMI, no device tree, no cpufreq.  The processors and their count from the
// summary, each clock from the processor's own block; the maker and model from the
// processors' vendor and machine type.
GTEST_TEST(SystemReport, IbmZMachines) {
  const std::string z15 = "z/Architecture Model 8561 Version 00 IBM/S390";
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::string model;                           // line 14
    std::map<int, std::string> processor_lines;  // by number, from 1; the last is the count
  };
  const Case cases[] = {
      {"z15 guest",
       IbmZCpuInfo(),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, z15 + " ~5200 Mhz"}}},
      // Older kernels write the summary alone.
      {"no per-processor blocks",
       IbmZCpuInfo([](std::string& t) { t.erase(t.find("\ncpu number")); }),
       "z15 (8561)",
       {{1, z15}, {2, z15}}},
      // The count still from the summary; the processor without its line keeps its clock.
      {"a processor's line missing",
       IbmZCpuInfo([](std::string& t) { DropLine(t, "processor 1:"); }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, "z/Architecture IBM/S390 ~5200 Mhz"}}},
      {"a processor's line and block missing",
       IbmZCpuInfo([](std::string& t) {
         DropLine(t, "processor 1:");
         t.erase(t.find("\ncpu number      : 1"));
       }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, "z/Architecture IBM/S390"}}},
      // Newer kernels repeat the ids in each processor's block, beside its place in the
      // machine; a clock that runs at another speed than rated shows the rated one.
      {"ids and topology in the blocks, no summary lines",
       IbmZCpuInfo([](std::string& t) {
         DropLine(t, "processor 0:");
         DropLine(t, "processor 1:");
         ReplaceAll(t, "cpu MHz dynamic : 5200\n",
                    "physical id     : 1\ncore id         : 0\nbook id         : 1\n"
                    "drawer id       : 4\ndedicated       : 0\naddress         : 0\n"
                    "siblings        : 2\ncpu cores       : 2\nversion         : 00\n"
                    "identification  : 0B7ED8\nmachine         : 8561\n"
                    "cpu MHz dynamic : 4500\n");
       }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, z15 + " ~5200 Mhz"}}},
      {"only the dynamic clock",
       IbmZCpuInfo([](std::string& t) { ReplaceAll(t, "cpu MHz static  : 5200\n", ""); }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, z15 + " ~5200 Mhz"}}},
      {"a machine type not known",
       IbmZCpuInfo([](std::string& t) { ReplaceAll(t, "machine = 8561", "machine = 9999"); }),
       "9999",
       {{1, "z/Architecture Model 9999 Version 00 IBM/S390 ~5200 Mhz"},
        {2, "z/Architecture Model 9999 Version 00 IBM/S390 ~5200 Mhz"}}},
      {"another model's name",
       IbmZCpuInfo([](std::string& t) { ReplaceAll(t, "machine = 8561", "machine = 3932"); }),
       "z16 A02 (3932)",
       {{1, "z/Architecture Model 3932 Version 00 IBM/S390 ~5200 Mhz"},
        {2, "z/Architecture Model 3932 Version 00 IBM/S390 ~5200 Mhz"}}},
      // Without a stated count, the processors described; a count beyond belief is none.
      {"no count",
       IbmZCpuInfo([](std::string& t) { DropLine(t, "# processors"); }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, z15 + " ~5200 Mhz"}}},
      {"a count beyond belief",
       IbmZCpuInfo([](std::string& t) {
         ReplaceAll(t, "# processors    : 2", "# processors    : 4000000000");
       }),
       "z15 (8561)",
       {{1, z15 + " ~5200 Mhz"}, {2, z15 + " ~5200 Mhz"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFacts f = IntelHost();
    f.machine = "s390x";
    f.cpuinfo = c.cpuinfo;
    f.cpu_max_khz.clear();
    f.online_cpus = 7;
    f.sys_vendor = f.product_name = f.bios_vendor = f.bios_version = f.bios_date = "";
    const auto lines = Lines(SystemReport(f));
    const std::size_t n = c.processor_lines.rbegin()->first;
    ASSERT_EQ(lines.size(), 1u + 28 + n);
    EXPECT_EQ(lines[13], Labelled("系统制造商:", "IBM"));
    EXPECT_EQ(lines[14], Labelled("系统型号:", c.model));
    EXPECT_EQ(lines[15], Labelled("系统类型:", "z/Architecture-based PC"));
    EXPECT_EQ(lines[16], Labelled("处理器:", Gbk("安装了 " + std::to_string(n) + " 个处理器。")));
    for (const auto& [number, description] : c.processor_lines) {
      EXPECT_EQ(lines[16 + number],
                Processor(("[0" + std::to_string(number) + "]: " + description).c_str()));
    }
    EXPECT_EQ(lines[17 + n], Labelled("BIOS 版本:", ""));
    EXPECT_EQ(lines[24 + n], Labelled("物理内存总量:", "24,441 MB"));
  }
}

// An IBM Z system whose /proc/cpuinfo cannot be read: the online processors, each named
// by the architecture alone; no maker, no model.
GTEST_TEST(SystemReport, IbmZWithoutCpuInfo) {
  HostFacts f = IntelHost();
  f.machine = "s390x";
  f.cpuinfo = "";
  f.cpu_max_khz.clear();
  f.online_cpus = 2;
  f.sys_vendor = f.product_name = "";
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[13], Labelled("系统制造商:", ""));
  EXPECT_EQ(lines[14], Labelled("系统型号:", ""));
  EXPECT_EQ(lines[15], Labelled("系统类型:", "z/Architecture-based PC"));
  EXPECT_EQ(lines[17], Processor("[01]: z/Architecture"));
  EXPECT_EQ(lines[18], Processor("[02]: z/Architecture"));
}

GTEST_TEST(SystemReport, ArmClocksGoByTheProcessorsNumber) {
  HostFacts f = IntelHost();
  f.machine = "aarch64";
  // cpu1 to cpu3 offline: /proc/cpuinfo names cpu0 and cpu4 only.
  f.cpuinfo =
      "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd03\n\n"
      "processor\t: 4\nCPU implementer\t: 0x41\nCPU part\t: 0xd08\n\n";
  f.cpu_max_khz = {{0, "1416000\n"}, {4, "1800000\n"}};
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[17], Processor("[01]: ARMv8 (64-bit) Model D03 ARM ~1416 Mhz"));
  EXPECT_EQ(lines[18], Processor("[02]: ARMv8 (64-bit) Model D08 ARM ~1800 Mhz"));
}

GTEST_TEST(SystemReport, ArmMakersNotKnown) {
  HostFacts f = IntelHost();
  f.machine = "aarch64";
  f.sys_vendor = f.product_name = "";
  // An implementer code without a name, and one that is no number: no name.
  f.cpuinfo =
      "processor\t: 0\nCPU implementer\t: 0x4b\nCPU part\t: 0x001\n\n"
      "processor\t: 1\nCPU implementer\t: 0x4z\nCPU part\t: 0x000\n\n";
  f.cpu_max_khz.clear();
  // A board maker not known by name: its vendor prefix as it stands.
  f.dt_compatible = DtStrings({"acme,roadrunner-1"});
  const auto lines = Lines(SystemReport(f));
  ASSERT_EQ(lines.size(), 1u + 28 + 2);
  EXPECT_EQ(lines[13], Labelled("系统制造商:", "acme"));
  EXPECT_EQ(lines[14], Labelled("系统型号:", ""));
  EXPECT_EQ(lines[17], Processor("[01]: ARMv8 (64-bit) Model 1"));
  EXPECT_EQ(lines[18], Processor("[02]: ARMv8 (64-bit) Model 0"));

  // A compatible string without a vendor prefix names no maker.
  f.dt_compatible = DtStrings({"roadrunner"});
  EXPECT_EQ(Lines(SystemReport(f))[13], Labelled("系统制造商:", ""));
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
  f.cpu_max_khz[2] = "2200000\n";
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
