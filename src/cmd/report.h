// The system-information report of quorvel-cmd: the layout of `systeminfo` on a
// Simplified-Chinese Windows, filled with facts of a POSIX host.  Built from the texts
// of the host's own files, so it can be made from any set of texts without touching
// the machine.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quorvel::cmd {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The facts the report is made of, mostly texts of files as read (UTF-8).  A file that
// could not be read is an empty text; the report then leaves its value blank.
struct HostFacts {
  std::string hostname;        // /proc/sys/kernel/hostname
  std::string os_release;      // /etc/os-release
  std::string kernel_release;  // uname: release
  std::string kernel_version;  // uname: version
  std::string machine;         // uname: machine
  std::string cpuinfo;         // /proc/cpuinfo
  // cpuN's cpufreq/cpuinfo_max_freq by N, the number of the processor in /proc/cpuinfo.
  std::map<unsigned, std::string> cpu_max_khz;
  unsigned online_cpus = 0;  // the processor count when /proc/cpuinfo names none
  std::string meminfo;       // /proc/meminfo
  std::string sys_vendor;    // /sys/class/dmi/id/sys_vendor
  std::string product_name;  // /sys/class/dmi/id/product_name
  std::string bios_vendor;   // /sys/class/dmi/id/bios_vendor
  std::string bios_version;  // /sys/class/dmi/id/bios_version
  std::string bios_date;     // /sys/class/dmi/id/bios_date, MM/DD/YYYY
  // The board's device tree (ARM machines without DMI): /sys/firmware/devicetree/base/model
  // and compatible, whose strings end with NUL bytes ("raspberrypi,4-model-b\0brcm,bcm2711\0").
  std::string dt_model;
  std::string dt_compatible;
  std::optional<LocalTime> boot_time;
  std::string locale;     // the locale's name, such as zh_CN.UTF-8
  std::string time_zone;  // the zone's name, such as Asia/Shanghai
  std::optional<long> utc_offset_seconds;
};

// The report in GBK with CR LF line ends: an empty line 1, then a labelled line for
// every fact, values from display column 19.  With N logical processors, line 16 says
// how many there are, lines 17 to 16+N describe one processor each, and lines 24+N and
// 25+N give the physical memory; 28+N lines in all.
std::string SystemReport(const HostFacts& facts);

}  // namespace quorvel::cmd
