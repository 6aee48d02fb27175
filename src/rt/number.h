// The text of a number typed at the console, as the reads understand it:
//
//   [sign] [radix prefix] digits
//
// sign: "+", or "-" in a signed read only.  Prefix: "$", "x", "X", "0x" or "0X" for
// base 16, "%" for base 2, "&" for base 8; none for base 10.  The value must fit 32
// bits: 0..4294967295 unsigned; -2147483648..2147483647 signed in base 10, while a
// signed read with a prefix takes any 32-bit pattern as two's complement ("$FFFFFFFF"
// is -1).  Anything else is no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rt {

std::optional<std::uint32_t> ParseUnsigned(std::string_view text);
std::optional<std::int32_t> ParseSigned(std::string_view text);

}  // namespace rt
