// The system-information report builder over any host files.  Whatever the host's
// files say, the report keeps the layout the benchmark reads by line positions: CR LF
// after every line and nowhere else, no control bytes, line 16 naming N processors,
// N processor lines after it, the memory lines at 24+N and 25+N, 28+N lines in all,
// every label in its place with the value in column 19.
//
// Input: the facts as fields separated by NUL bytes, in this order: hostname,
// os-release, kernel release, kernel version, machine, cpuinfo, the maximum kHz of
// cpu0, cpu1 … separated by ";", online processors (decimal), meminfo, system vendor,
// product name, BIOS vendor, BIOS version, BIOS date, boot time ("Y M D h m s", none
// when empty), locale, time zone, UTC offset in seconds (decimal, none when empty),
// device-tree model, device-tree compatible (NUL bytes there as "\x01").  Missing
// fields are empty.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/report.h"
#include "quorvel_texts.h"

namespace {

using quorvel::cmd::HostFacts;
using quorvel::cmd::LocalTime;

void Require(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> Fields(std::string_view data) {
  std::vector<std::string> fields;
  for (;;) {
    const auto end = data.find('\0');
    fields.emplace_back(data.substr(0, end));
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + 1);
  }
  fields.resize(20);
  return fields;
}

template <typename T>
bool Parse(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end != text.data();
}

HostFacts Facts(const std::vector<std::string>& f) {
  HostFacts h;
  h.hostname = f[0];
  h.os_release = f[1];
  h.kernel_release = f[2];
  h.kernel_version = f[3];
  h.machine = f[4];
  h.cpuinfo = f[5];
  std::string_view clocks = f[6];
  for (unsigned cpu = 0; !clocks.empty(); ++cpu) {
    const auto end = clocks.find(';');
    h.cpu_max_khz[cpu] = clocks.substr(0, end);
    clocks.remove_prefix(end == std::string_view::npos ? clocks.size() : end + 1);
  }
  // The host counts at most a few thousand processors; a larger count would only make
  // the fuzzer slow.
  unsigned online = 0;
  if (Parse(f[7], online) && online <= 4096) h.online_cpus = online;
  h.meminfo = f[8];
  h.sys_vendor = f[9];
  h.product_name = f[10];
  h.bios_vendor = f[11];
  h.bios_version = f[12];
  h.bios_date = f[13];
  if (!f[14].empty()) {
    LocalTime t;
    std::string_view rest = f[14];
    for (int* part : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), *part);
      if (ec != std::errc()) break;
      rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    }
    h.boot_time = t;
  }
  h.locale = f[15];
  h.time_zone = f[16];
  long offset = 0;
  if (Parse(f[17], offset)) h.utc_offset_seconds = offset;
  h.dt_model = f[18];
  h.dt_compatible = f[19];
  std::replace(h.dt_compatible.begin(), h.dt_compatible.end(), '\x01', '\0');
  return h;
}

std::vector<std::string_view> Lines(std::string_view report) {
  std::vector<std::string_view> lines{{}};  // numbered from 1
  while (!report.empty()) {
    const auto end = report.find("\r\n");
    Require(end != std::string_view::npos);  // every line ends with CR LF
    lines.push_back(report.substr(0, end));
    report.remove_prefix(end + 2);
  }
  return lines;
}

// The label padded to column 19, as the line must begin.
std::string Label(std::string_view label) {
  std::string s(label);
  s.resize(18, ' ');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string report =
      quorvel::cmd::SystemReport(Facts(Fields({reinterpret_cast<const char*>(data), size})));
  const std::vector<std::string_view> lines = Lines(report);
  for (std::string_view line : lines) {
    for (char c : line) {
      const auto b = static_cast<unsigned char>(c);
      Require(b >= 0x20 && b != 0x7F);
    }
  }

  // Line 16: the processor count N.
  Require(lines.size() > 16);
  const std::string count_prefix = Label(txt::SI_PROCESSORS) + std::string(txt::SI_PROCESSORS_PRE);
  const std::string_view line16 = lines[16];
  Require(line16.starts_with(count_prefix) && line16.ends_with(txt::SI_PROCESSORS_POST));
  std::size_t n = 0;
  Require(Parse(line16.substr(count_prefix.size(),
                              line16.size() - count_prefix.size() - txt::SI_PROCESSORS_POST.size()),
                n));
  Require(lines.size() == 1 + 28 + n);

  Require(lines[1].empty());
  const std::string_view head[] = {txt::SI_HOST_NAME,    txt::SI_OS_NAME,      txt::SI_OS_VERSION,
                                   txt::SI_OS_MAKER,     txt::SI_OS_CONFIG,    txt::SI_OS_BUILD,
                                   txt::SI_OWNER,        txt::SI_ORGANISATION, txt::SI_PRODUCT_ID,
                                   txt::SI_INSTALL_DATE, txt::SI_BOOT_TIME,    txt::SI_SYSTEM_MAKER,
                                   txt::SI_SYSTEM_MODEL, txt::SI_SYSTEM_TYPE};
  for (std::size_t i = 0; i < std::size(head); ++i)
    Require(lines[2 + i].starts_with(Label(head[i])));
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string index = (i < 10 ? "[0" : "[") + std::to_string(i) + "]: ";
    Require(lines[16 + i].starts_with(Label("") + index));
  }
  const std::string_view tail[] = {txt::SI_BIOS,        txt::SI_WINDOWS_DIR,  txt::SI_SYSTEM_DIR,
                                   txt::SI_BOOT_DEVICE, txt::SI_LOCALE,       txt::SI_INPUT_LOCALE,
                                   txt::SI_TIME_ZONE,   txt::SI_MEMORY_TOTAL, txt::SI_MEMORY_FREE,
                                   txt::SI_VIRTUAL_MAX, txt::SI_VIRTUAL_FREE, txt::SI_VIRTUAL_USED};
  for (std::size_t i = 0; i < std::size(tail); ++i) {
    Require(lines[17 + n + i].starts_with(Label(tail[i])));
  }
  return 0;
}
