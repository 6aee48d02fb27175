#include "cmd/report.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "cmd/arm_names.h"
#include "cmd/ibm_z_names.h"
#include "host/encoding.h"
#include "quorvel_texts.h"

namespace quorvel::cmd {
namespace {

// Values start at display column 19.
constexpr std::size_t kValueColumn = 18;

// More processors than any machine has: a count beyond it is not believed.
constexpr std::size_t kMostProcessors = 4096;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A value from a host file (UTF-8) as one GBK line: trimmed, control bytes blanked.
std::string Value(std::string_view utf8) {
  std::string clean(Trim(utf8));
  for (char& c : clean) {
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b == 0x7F) c = ' ';
  }
  return host::Utf8ToGbk(clean);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::uint64_t> Number(std::string_view s) {
  s = Trim(s);
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end == s.data()) return std::nullopt;
  return v;
}

// "KEY=value" lines of os-release; quotes and their backslash escapes removed.
std::string OsReleaseField(std::string_view text, std::string_view key) {
  for (std::string_view line : Lines(text)) {
    line = Trim(line);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') {
      continue;
    }
    std::string_view raw = line.substr(key.size() + 1);
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
      const char quote = raw.front();
      raw = raw.substr(1, raw.size() - 2);
      std::string value;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value.push_back(raw[i]);
      }
      return value;
    }
    return std::string(raw);
  }
  return {};
}

// "name : value" fields of one processor's block in /proc/cpuinfo.
using CpuBlock = std::map<std::string, std::string, std::less<>>;

std::string_view Field(const CpuBlock& cpu, std::string_view key) {
  const auto it = cpu.find(key);
  return it == cpu.end() ? std::string_view() : std::string_view(it->second);
}

struct CpuInfo {
  std::vector<CpuBlock> processors;  // one block for each "processor" field
  CpuBlock machine;    // the blocks without one: machine-wide lines some ARM kernels add
  bool ibm_z = false;  // laid out as IBM Z kernels write it (below)
  std::optional<std::size_t> count;  // the processor count the text states, if it does
};

// A whole decimal number, nothing else around it.
std::optional<std::size_t> WholeNumber(std::string_view s) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end == s.data() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// "version = 00,  identification = 0B7ED8,  machine = 8561" into the processor's fields.
void AddPairs(std::string_view pairs, CpuBlock& cpu) {
  while (!pairs.empty()) {
    const auto comma = pairs.find(',');
    const std::string_view pair = pairs.substr(0, comma);
    if (const auto equals = pair.find('='); equals != std::string_view::npos) {
      cpu.emplace(std::string(Trim(pair.substr(0, equals))), Trim(pair.substr(equals + 1)));
    }
    if (comma == std::string_view::npos) break;
    pairs.remove_prefix(comma + 1);
  }
}

// IBM Z kernels write a summary of the machine ("# processors : 2", "vendor_id :
// IBM/S390") with a line for each processor ("processor 0: version = 00,  identification
// = 0B7ED8,  machine = 8561"), then a block for each processor headed "cpu number : 0",
// with its clock.  A processor is known by its number from either; they come in the
// order of their numbers.  Nothing when the text is not laid out so.
std::optional<CpuInfo> ParseIbmZCpuInfo(std::string_view cpuinfo) {
  constexpr std::string_view kProcessorLine = "processor ";
  CpuInfo info;
  std::map<std::size_t, CpuBlock> cpus;
  CpuBlock unnumbered;        // a "cpu number" block whose number is no number
  CpuBlock* block = nullptr;  // the "cpu number" block being read
  for (std::string_view line : Lines(cpuinfo)) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (Trim(line).empty()) block = nullptr;
      continue;
    }
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (key.starts_with(kProcessorLine)) {
      if (const auto number = WholeNumber(key.substr(kProcessorLine.size()))) {
        info.ibm_z = true;
        AddPairs(value, cpus[*number]);
        continue;
      }
    }
    if (key == "cpu number") {
      info.ibm_z = true;
      const auto number = WholeNumber(value);
      block = number ? &cpus[*number] : &unnumbered;
      continue;
    }
    if (key == "# processors") info.ibm_z = true;
    (block != nullptr ? *block : info.machine).emplace(key, value);
  }
  if (!info.ibm_z) return std::nullopt;
  for (auto& [number, cpu] : cpus) {
    cpu.insert_or_assign("processor", std::to_string(number));
    info.processors.push_back(std::move(cpu));
  }
  if (const auto stated = WholeNumber(Field(info.machine, "# processors"));
      stated && *stated > 0 && *stated <= kMostProcessors) {
    info.count = stated;
  }
  return info;
}

CpuInfo ParseCpuInfo(std::string_view cpuinfo) {
  if (auto ibm_z = ParseIbmZCpuInfo(cpuinfo)) return std::move(*ibm_z);
  CpuInfo info;
  std::vector<CpuBlock>& cpus = info.processors;
  CpuBlock block;
  auto finish = [&] {
    if (block.count("processor") != 0) {
      cpus.push_back(std::move(block));
    } else {
      info.machine.merge(block);
    }
    block.clear();
  };
  for (std::string_view line : Lines(cpuinfo)) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (Trim(line).empty()) finish();
      continue;
    }
    const std::string key(Trim(line.substr(0, colon)));
    if (key == "processor" && block.count("processor") != 0) finish();
    block.emplace(key, Trim(line.substr(colon + 1)));
  }
  finish();
  return info;
}

bool IsX86(std::string_view machine) {
  return machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86";
}

// The architecture version of a 32-bit ARM system by its machine name: "7" for "armv7l",
// "8" for "armv8l" (a 32-bit system on a 64-bit core); empty for any other machine.
std::string_view Arm32Version(std::string_view machine) {
  constexpr std::string_view kArm = "armv";
  machine = Trim(machine);
  if (!machine.starts_with(kArm)) return {};
  machine.remove_prefix(kArm.size());
  std::size_t digits = 0;
  while (digits < machine.size() && machine[digits] >= '0' && machine[digits] <= '9') ++digits;
  return machine.substr(0, digits);
}

bool IsIbmZ(std::string_view machine) {
  return Trim(machine) == "s390x";
}

std::string_view WithoutHexPrefix(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  return s;
}

// ARM writes numbers such as the part as "0xd0c" or "0x022"; shown as "D0C" and "22".
std::string HexDigits(std::string_view s) {
  s = WithoutHexPrefix(s);
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The maker of an ARM core from its implementer code ("0x41"); empty when not known.
std::string_view Implementer(std::string_view code) {
  code = WithoutHexPrefix(Trim(code));
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  if (ec != std::errc() || end != code.data() + code.size()) return {};
  return ArmImplementerName(value);
}

// One processor as Windows names it: "Intel64 Family 6 Model 85 Stepping 7
// GenuineIntel ~2200 Mhz", "ARMv8 (64-bit) Family 8 Model D08 Revision 3 ARM ~1500 Mhz";
// in the same words "ARMv7 (32-bit) Family 7 Model D03 Revision 4 ARM ~1200 Mhz" and
// "z/Architecture Model 8561 Version 00 IBM/S390 ~5200 Mhz".  Parts the host does not
// give are left out.  `number` is the processor's number, under which the host keeps
// its clock.
std::string Describe(const CpuBlock& cpu, unsigned number, const CpuInfo& cpuinfo,
                     const HostFacts& facts) {
  std::string_view vendor = Field(cpu, "vendor_id");
  const std::string_view arm32 = Arm32Version(facts.machine);
  std::string d;
  if (!Field(cpu, "cpu family").empty()) {
    d = vendor == "GenuineIntel" ? txt::SI_CPU_INTEL64
        : IsX86(facts.machine)   ? txt::SI_CPU_X86
                                 : txt::SI_CPU_AMD64;
    d += txt::SI_CPU_FAMILY;
    d += Value(Field(cpu, "cpu family"));
    d += txt::SI_CPU_MODEL;
    d += Value(Field(cpu, "model"));
    d += txt::SI_CPU_STEPPING;
    d += Value(Field(cpu, "stepping"));
  } else if (!Field(cpu, "CPU implementer").empty() || facts.machine == "aarch64" ||
             !arm32.empty()) {
    if (facts.machine == "aarch64") {
      d = txt::SI_CPU_ARM64;
    } else if (!arm32.empty()) {
      d.append(txt::SI_CPU_ARM32_PRE).append(arm32).append(txt::SI_CPU_ARM32_POST);
    } else {
      d = Value(facts.machine);
    }
    if (!Field(cpu, "CPU architecture").empty()) {
      d += txt::SI_CPU_FAMILY;
      d += Value(Field(cpu, "CPU architecture"));
    }
    if (!Field(cpu, "CPU part").empty()) {
      d += txt::SI_CPU_MODEL;
      d += Value(HexDigits(Field(cpu, "CPU part")));
    }
    if (!Field(cpu, "CPU revision").empty()) {
      d += txt::SI_CPU_REVISION;
      d += Value(Field(cpu, "CPU revision"));
    }
    if (vendor.empty()) vendor = Implementer(Field(cpu, "CPU implementer"));
  } else if (cpuinfo.ibm_z || IsIbmZ(facts.machine)) {
    d = txt::SI_CPU_S390X;
    if (!Field(cpu, "machine").empty()) {
      d += txt::SI_CPU_MODEL;
      d += Value(Field(cpu, "machine"));
    }
    if (!Field(cpu, "version").empty()) {
      d += txt::SI_CPU_VERSION;
      d += Value(Field(cpu, "version"));
    }
    if (vendor.empty()) vendor = Field(cpuinfo.machine, "vendor_id");
  } else {
    d = Value(facts.machine);
    const std::string_view model =
        !Field(cpu, "model name").empty() ? Field(cpu, "model name") : Field(cpu, "cpu");
    if (!model.empty()) d.append(" ").append(Value(model));
  }
  if (!vendor.empty()) d.append(" ").append(Value(vendor));

  std::optional<std::uint64_t> mhz;
  const auto clock = facts.cpu_max_khz.find(number);
  if (const auto khz = clock == facts.cpu_max_khz.end() ? std::nullopt : Number(clock->second);
      khz && *khz > 0 && *khz < (std::uint64_t{1} << 60)) {
    mhz = (*khz + 500) / 1000;
  } else {
    // The processor's own figure: x86's current clock, IBM Z's rated one, else the one
    // it runs at.
    for (const std::string_view key : {"cpu MHz", "cpu MHz static", "cpu MHz dynamic"}) {
      const std::string_view cur = Trim(Field(cpu, key));
      double v = 0;
      const auto [end, ec] = std::from_chars(cur.data(), cur.data() + cur.size(), v);
      if (!cur.empty() && ec == std::errc() && v > 0 && v < 1e9) {
        mhz = static_cast<std::uint64_t>(v + 0.5);
        break;
      }
    }
  }
  if (mhz) {
    d += txt::SI_CPU_MHZ_PRE;
    d += std::to_string(*mhz);
    d += txt::SI_CPU_MHZ_POST;
  }
  return d;
}

// kB values of /proc/meminfo by name.
std::optional<std::uint64_t> MemoryKb(std::string_view meminfo, std::string_view key) {
  for (std::string_view line : Lines(meminfo)) {
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
      std::string_view v = Trim(line.substr(key.size() + 1));
      if (v.size() > 2 && v.substr(v.size() - 2) == "kB") v.remove_suffix(2);
      // Far beyond any real memory; the sums below stay exact.
      if (const auto kb = Number(v); kb && *kb < (std::uint64_t{1} << 60)) return kb;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// "24,441 MB".
std::string Megabytes(std::uint64_t kb) {
  const std::string digits = std::to_string(kb / 1024);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out + std::string(txt::SI_MB);
}

std::string SystemType(std::string_view machine) {
  if (machine.empty()) return {};
  if (machine == "x86_64" || machine == "amd64") return std::string(txt::SI_TYPE_X64);
  if (machine == "aarch64" || machine == "arm64") return std::string(txt::SI_TYPE_ARM64);
  if (!Arm32Version(machine).empty()) return std::string(txt::SI_TYPE_ARM);
  if (IsIbmZ(machine)) return std::string(txt::SI_TYPE_S390X);
  if (IsX86(machine)) return std::string(txt::SI_TYPE_X86);
  return Value(machine) + std::string(txt::SI_TYPE_OTHER);
}

// The first of the NUL-separated strings of a device-tree property.
std::string_view FirstString(std::string_view property) {
  return property.substr(0, property.find('\0'));
}

// The system's maker: DMI's, else the device tree's vendor prefix ("raspberrypi,4-model-b")
// by its name, else on IBM Z the processors' vendor ("IBM/S390").
std::string SystemMaker(const HostFacts& f, const CpuInfo& cpuinfo) {
  if (std::string dmi = Value(f.sys_vendor); !dmi.empty()) return dmi;
  const std::string_view board = Trim(FirstString(f.dt_compatible));
  if (const auto comma = board.find(','); comma != std::string_view::npos && comma != 0) {
    return Value(BoardMakerName(board.substr(0, comma)));
  }
  if (!cpuinfo.ibm_z) return {};
  const std::string_view vendor = Field(cpuinfo.machine, "vendor_id");
  return Value(vendor.substr(0, vendor.find('/')));
}

// The system's model: DMI's, else the device tree's, else the "Model" line some ARM
// kernels add to /proc/cpuinfo, else on IBM Z the machine type of the processors by
// its name: "z15 (8561)", or the type alone where its name is not known.
std::string SystemModel(const HostFacts& f, const CpuInfo& cpuinfo) {
  if (std::string dmi = Value(f.product_name); !dmi.empty()) return dmi;
  if (std::string tree = Value(FirstString(f.dt_model)); !tree.empty()) return tree;
  if (std::string line = Value(Field(cpuinfo.machine, "Model")); !line.empty()) return line;
  if (!cpuinfo.ibm_z) return {};
  for (const CpuBlock& cpu : cpuinfo.processors) {
    const std::string type = Value(Field(cpu, "machine"));
    if (type.empty()) continue;
    const std::string_view name = IbmZModelName(type);
    if (name.empty()) return type;
    return Value(name) + std::string(txt::SI_MODEL_TYPE_PRE) + type +
           std::string(txt::SI_MODEL_TYPE_POST);
  }
  return {};
}

// "American Megatrends Inc. 1.40, 2019/8/5"; DMI dates come as MM/DD/YYYY.
std::string Bios(const HostFacts& f) {
  std::string out = Value(f.bios_vendor);
  const std::string version = Value(f.bios_version);
  if (!version.empty()) out += (out.empty() ? "" : " ") + version;
  std::string date = Value(f.bios_date);
  if (date.size() == 10 && date[2] == '/' && date[5] == '/') {
    const auto month = Number(date.substr(0, 2)), day = Number(date.substr(3, 2)),
               year = Number(date.substr(6, 4));
    if (month && day && year) {
      date = std::to_string(*year) + "/" + std::to_string(*month) + "/" + std::to_string(*day);
    }
  }
  if (!date.empty()) out += (out.empty() ? "" : ", ") + date;
  return out;
}

// At least two digits: "05".
template <typename Integer>
std::string TwoDigits(Integer v) {
  std::string text = v < 10 ? "0" : "";
  text += std::to_string(v);
  return text;
}

// "2024/1/5, 9:03:12", as Windows writes a date and time in Chinese.
std::string Timestamp(const LocalTime& t) {
  std::string text = std::to_string(t.year);
  text.append("/").append(std::to_string(t.month)).append("/").append(std::to_string(t.day));
  text.append(", ").append(std::to_string(t.hour));
  text.append(":").append(TwoDigits(t.minute));
  text.append(":").append(TwoDigits(t.second));
  return text;
}

// "(UTC+08:00) Asia/Shanghai".
std::string TimeZone(const HostFacts& f) {
  std::string out;
  if (f.utc_offset_seconds) {
    const long offset = *f.utc_offset_seconds;
    // The magnitude in unsigned arithmetic: the most negative offset has no positive twin.
    const unsigned long magnitude =
        offset < 0 ? 0ul - static_cast<unsigned long>(offset) : static_cast<unsigned long>(offset);
    const unsigned long minutes = magnitude / 60;
    out = txt::SI_UTC;
    out.append(offset < 0 ? "-" : "+").append(TwoDigits(minutes / 60));
    out.append(":").append(TwoDigits(minutes % 60)).append(")");
  }
  const std::string name = Value(f.time_zone);
  if (!name.empty()) out += (out.empty() ? "" : " ") + name;
  return out;
}

class ReportText {
 public:
  void Line(std::string_view label, std::string_view value) {
    text_ += label;
    if (label.size() < kValueColumn) text_.append(kValueColumn - label.size(), ' ');
    text_ += value;
    text_ += "\r\n";
  }
  void Empty() { text_ += "\r\n"; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string SystemReport(const HostFacts& f) {
  ReportText r;
  r.Empty();
  r.Line(txt::SI_HOST_NAME, Value(f.hostname));
  std::string os_name = OsReleaseField(f.os_release, "PRETTY_NAME");
  if (os_name.empty()) os_name = OsReleaseField(f.os_release, "NAME");
  r.Line(txt::SI_OS_NAME, Value(os_name));
  r.Line(txt::SI_OS_VERSION, Value(f.kernel_release));
  r.Line(txt::SI_OS_MAKER, Value(OsReleaseField(f.os_release, "NAME")));
  r.Line(txt::SI_OS_CONFIG, "");
  r.Line(txt::SI_OS_BUILD, Value(f.kernel_version));
  r.Line(txt::SI_OWNER, "");
  r.Line(txt::SI_ORGANISATION, "");
  r.Line(txt::SI_PRODUCT_ID, "");
  r.Line(txt::SI_INSTALL_DATE, "");
  r.Line(txt::SI_BOOT_TIME, f.boot_time ? Timestamp(*f.boot_time) : "");
  const CpuInfo cpuinfo = ParseCpuInfo(f.cpuinfo);
  r.Line(txt::SI_SYSTEM_MAKER, SystemMaker(f, cpuinfo));
  r.Line(txt::SI_SYSTEM_MODEL, SystemModel(f, cpuinfo));
  r.Line(txt::SI_SYSTEM_TYPE, SystemType(Trim(f.machine)));

  std::vector<CpuBlock> cpus = cpuinfo.processors;
  if (cpuinfo.count) cpus.resize(*cpuinfo.count);
  if (cpus.empty()) cpus.resize(f.online_cpus);
  r.Line(txt::SI_PROCESSORS, std::string(txt::SI_PROCESSORS_PRE) + std::to_string(cpus.size()) +
                                 std::string(txt::SI_PROCESSORS_POST));
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    const std::string index = (i < 9 ? "[0" : "[") + std::to_string(i + 1) + "]: ";
    // The processor's own number, as /sys counts it; its place where it gives none.
    const auto given = Number(Field(cpus[i], "processor"));
    const unsigned number = given && *given <= std::numeric_limits<unsigned>::max()
                                ? static_cast<unsigned>(*given)
                                : static_cast<unsigned>(i);
    r.Line("", index + Describe(cpus[i], number, cpuinfo, f));
  }

  r.Line(txt::SI_BIOS, Bios(f));
  r.Line(txt::SI_WINDOWS_DIR, "");
  r.Line(txt::SI_SYSTEM_DIR, "");
  r.Line(txt::SI_BOOT_DEVICE, "");
  r.Line(txt::SI_LOCALE, Value(f.locale));
  r.Line(txt::SI_INPUT_LOCALE, Value(f.locale));
  r.Line(txt::SI_TIME_ZONE, TimeZone(f));

  const auto total = MemoryKb(f.meminfo, "MemTotal");
  auto available = MemoryKb(f.meminfo, "MemAvailable");
  if (!available) available = MemoryKb(f.meminfo, "MemFree");
  const auto swap_total = MemoryKb(f.meminfo, "SwapTotal").value_or(0);
  const auto swap_free = MemoryKb(f.meminfo, "SwapFree").value_or(0);
  r.Line(txt::SI_MEMORY_TOTAL, total ? Megabytes(*total) : "");
  r.Line(txt::SI_MEMORY_FREE, available ? Megabytes(*available) : "");
  const bool virtual_known = total && available && *available <= *total && swap_free <= swap_total;
  r.Line(txt::SI_VIRTUAL_MAX, virtual_known ? Megabytes(*total + swap_total) : "");
  r.Line(txt::SI_VIRTUAL_FREE, virtual_known ? Megabytes(*available + swap_free) : "");
  r.Line(txt::SI_VIRTUAL_USED,
         virtual_known ? Megabytes(*total + swap_total - *available - swap_free) : "");
  return r.Take();
}

}  // namespace quorvel::cmd
