// The number reader: any bytes typed at the console, a line at a time.  A read either
// gives a number that its text spells, or stops the program with 106 or (input used up)
// 100; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "host/host.h"
#include "rt/console.h"
#include "rt/number.h"

namespace {

struct Stopped {
  int code;
};

// Console input from the fuzzer's bytes; everything else does nothing.
class InputHost final : public host::Host {
 public:
  std::deque<std::string> lines;
  int Write(std::string_view) override { return 0; }
  std::optional<std::string> ReadLine() override {
    if (lines.empty()) return std::nullopt;
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
  }
  int ClearScreen() override { return 0; }
  int SetTitle(std::string_view) override { return 0; }
  void KeepTitle() override {}
  host::TimeOfDay Now() override { return {}; }
  std::int64_t SteadyMilliseconds() override { return 0; }
  void Sleep(std::uint32_t) override {}
  int Run(std::string_view, std::string_view) override { return 0; }
  int ScratchFolder(std::string& folder) override {
    folder.clear();
    return 0;
  }
  [[noreturn]] void Stop(int code, std::span<const std::string>) override { throw Stopped{code}; }
  void LockDrive() override {}
  void UnlockDrive() override {}
  bool IsHiddenOrSystem(std::string_view) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The grammar alone: a value that parses prints back to the same number.
  const auto u = rt::ParseUnsigned(text);
  const auto s = rt::ParseSigned(text);
  if (u && text.find('-') != std::string::npos) std::abort();
  if (u && s && !text.empty() && text[0] != '$' && text[0] != 'x' && text[0] != 'X' &&
      text[0] != '%' && text[0] != '&' && text.find("0x") == std::string::npos &&
      text.find("0X") == std::string::npos && static_cast<std::int64_t>(*u) != *s) {
    std::abort();  // a decimal number reads the same both ways
  }

  // The reads over lines of input.
  InputHost host;
  for (std::size_t at = 0; at <= text.size();) {
    const auto end = text.find('\n', at);
    host.lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  host::UseHost(&host);
  try {
    for (int i = 0; i < 4; ++i) {
      if (i % 2 == 0) {
        (void)rt::ReadUnsigned();
      } else {
        (void)rt::ReadSigned();
      }
    }
  } catch (const Stopped& stop) {
    if (stop.code != 106 && stop.code != 100) std::abort();
  }
  host::UseHost(nullptr);
  return 0;
}
