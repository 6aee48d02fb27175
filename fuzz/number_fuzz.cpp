// The number reader: any bytes typed at the console, a line at a time.  A read either
// gives a number that its text spells, or stops the program with 106 or (input used up)
// 100; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rt/console.h"
#include "rt/number.h"
#include "support/fake_host.h"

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
  testing_support::HostScope scope;
  testing_support::FakeHost& host = scope.host;
  for (std::size_t at = 0; at <= text.size();) {
    const auto end = text.find('\n', at);
    host.input.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  try {
    for (int i = 0; i < 4; ++i) {
      if (i % 2 == 0) {
        (void)rt::ReadUnsigned();
      } else {
        (void)rt::ReadSigned();
      }
    }
  } catch (const testing_support::Stopped& stop) {
    if (stop.code != 106 && stop.code != 100) std::abort();
  }
  return 0;
}
