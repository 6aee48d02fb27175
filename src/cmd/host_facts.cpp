/*
 * Collects the raw facts the system report needs from uname, /proc, /sys, /etc and the
 * environment. GatherHostFacts fills one HostFacts through plain reads; most fields keep a file's
 * text as read, line ends included, and a field stays empty when its source cannot be read. Only
 * the hostname, boot time, processor clocks, online count, locale, time zone and UTC offset are
 * cut, parsed or looked up here.
 */
#include "cmd/host_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

// Times are 64 bits wide, on a 32-bit Linux too (built there with _TIME_BITS=64): the
// boot time and the time zone's offset read right past January 2038.
static_assert(sizeof(std::time_t) == 8);

namespace quorvel::cmd {
namespace {

// The whole text of a file; empty when it cannot be read.  /proc and /sys files report
// no size, so they are read as streams.
std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLine(std::string text) {
  // find gives npos when there is no newline, and min then keeps the whole text; the newline
  // itself is dropped.
  text.resize(std::min(text.find('\n'), text.size()));
  return text;
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so "TZ=" falls through to the files.
  return v != nullptr && *v != '\0' ? v : nullptr;
}

std::string ZoneName() {
  // A leading ':' in TZ is dropped, so ":Zone/Name" gives "Zone/Name".
  if (const char* tz = Env("TZ")) return tz[0] == ':' ? tz + 1 : tz;
  if (std::string name = FirstLine(ReadText("/etc/timezone")); !name.empty()) return name;
  char target[512];
  // One byte is held back although readlink writes no terminator; the view uses the returned
  // length, and a longer target is cut at 511 bytes.
  const ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
  if (n <= 0) return {};
  const std::string_view link(target, static_cast<std::size_t>(n));
  constexpr std::string_view kZoneInfo = "zoneinfo/";
  const auto at = link.find(kZoneInfo);
  // A link target without "zoneinfo/" gives an empty name.
  return at == std::string_view::npos ? std::string()
                                      : std::string(link.substr(at + kZoneInfo.size()));
}

LocalTime Local(std::time_t t, long* offset = nullptr) {
  std::tm tm{};
  localtime_r(&t, &tm);
  if (offset != nullptr) *offset = tm.tm_gmtoff;
  // tm_year counts from 1900 and tm_mon from 0, hence the additions; tm_gmtoff is the offset in
  // seconds east of UTC.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<LocalTime> BootTime() {
  std::istringstream stat(ReadText("/proc/stat"));
  for (std::string key; stat >> key;) {
    if (key == "btime") {
      long long seconds = 0;
      // A missing or non-positive value gives no boot time.
      if (stat >> seconds && seconds > 0) return Local(static_cast<std::time_t>(seconds));
      return std::nullopt;
    }
    // Skips the rest of a line that does not match, up to 1 << 20 bytes, so only the first word of
    // each line is compared with "btime".
    stat.ignore(1 << 20, '\n');
  }
  return std::nullopt;
}

// The highest clock of every processor that has one, by its number: cpuN's
// cpufreq/cpuinfo_max_freq.
std::map<unsigned, std::string> MaximumClocks() {
  std::map<unsigned, std::string> clocks;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/sys/devices/system/cpu", error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // A bare "cpu" fails the length test; any other name needs digits only after "cpu", because
    // from_chars must use up the rest.
    if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) continue;
    unsigned number = 0;
    const char* digits = name.data() + 3;
    const auto [at, ec] = std::from_chars(digits, name.data() + name.size(), number);
    if (ec != std::errc() || at != name.data() + name.size()) continue;  // cpufreq, cpuidle
    // The clock stays as read, in kHz with its line end; a processor without a readable file is
    // left out of the map rather than stored empty.
    std::string khz = ReadText((it->path() / "cpufreq/cpuinfo_max_freq").c_str());
    if (!khz.empty()) clocks.emplace(number, std::move(khz));
  }
  return clocks;
}

}  // namespace

HostFacts GatherHostFacts() {
  HostFacts f;
  utsname un{};
  if (uname(&un) == 0) {
    f.hostname = un.nodename;
    f.kernel_release = un.release;
    f.kernel_version = un.version;
    f.machine = un.machine;
  }
  // The kernel's hostname file, when it can be read, takes the place of uname's nodename.
  if (std::string name = FirstLine(ReadText("/proc/sys/kernel/hostname")); !name.empty()) {
    f.hostname = name;
  }
  f.os_release = ReadText("/etc/os-release");
  if (f.os_release.empty()) f.os_release = ReadText("/usr/lib/os-release");
  f.cpuinfo = ReadText("/proc/cpuinfo");
  f.cpu_max_khz = MaximumClocks();
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which is recorded as 0.
  f.online_cpus = online > 0 ? static_cast<unsigned>(online) : 0;
  f.meminfo = ReadText("/proc/meminfo");
  f.sys_vendor = ReadText("/sys/class/dmi/id/sys_vendor");
  f.product_name = ReadText("/sys/class/dmi/id/product_name");
  f.bios_vendor = ReadText("/sys/class/dmi/id/bios_vendor");
  f.bios_version = ReadText("/sys/class/dmi/id/bios_version");
  f.bios_date = ReadText("/sys/class/dmi/id/bios_date");
  f.dt_model = ReadText("/sys/firmware/devicetree/base/model");
  f.dt_compatible = ReadText("/sys/firmware/devicetree/base/compatible");
  f.boot_time = BootTime();
  // The first non-empty one of LC_ALL, LC_CTYPE and LANG gives the locale.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* v = Env(name)) {
      f.locale = v;
      break;
    }
  }
  f.time_zone = ZoneName();
  long offset = 0;
  // Only the offset is wanted; it is the one in force right now, so it follows daylight-saving
  // time at the moment of the report.
  Local(std::time(nullptr), &offset);
  f.utc_offset_seconds = offset;
  return f;
}

}  // namespace quorvel::cmd
