/*
 * Reads a number's text in three steps: an optional sign, an optional radix prefix, then digits
 * gathered into a 32-bit magnitude. ParseUnsigned returns that magnitude as it stands. ParseSigned
 * applies the sign, wrapping around for prefixed text and range-checking decimal text.
 */
#include "rt/number.h"

#include "host/digits.h"

namespace rt {
namespace {

struct Parsed {
  bool negative = false;
  bool prefixed = false;
  std::uint32_t magnitude = 0;
};

std::optional<Parsed> Parse(std::string_view text, bool allow_minus) {
  Parsed p;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || (allow_minus && text[i] == '-'))) {
    p.negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size()) {
    const char c = text[i];
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++i;
    } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    } else if (c == '%') {
      base = 2;
      ++i;
    } else if (c == '&') {
      base = 8;
      ++i;
    }
  }
  p.prefixed = base != 10;
  if (i == text.size()) return std::nullopt;  // a sign or prefix needs a digit after it
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = host::DigitValue(text[i]);
    // A digit that is too large for the base ends the parse, e.g. '8' after "&" or '2' after "%".
    if (d >= static_cast<int>(base)) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
    // Checking after every digit keeps value at or below 0xFFFFFFFF, so the next value * 16 + 15
    // still fits 64 bits.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  p.magnitude = static_cast<std::uint32_t>(value);
  return p;
}

}  // namespace

std::optional<std::uint32_t> ParseUnsigned(std::string_view text) {
  auto p = Parse(text, false);
  if (!p) return std::nullopt;
  return p->magnitude;
}

std::optional<std::int32_t> ParseSigned(std::string_view text) {
  auto p = Parse(text, true);
  if (!p) return std::nullopt;
  if (p->prefixed) {
    // Any 32-bit pattern, read as two's complement, then the sign applied with wrap-around.
    const std::uint32_t bits = p->negative ? 0u - p->magnitude : p->magnitude;
    return static_cast<std::int32_t>(bits);
  }
  // Negating in 64 bits lets "-2147483648" (magnitude 2147483648) reach INT32_MIN without
  // overflow, while "2147483648" is rejected.
  const std::int64_t v = p->negative ? -std::int64_t{p->magnitude} : std::int64_t{p->magnitude};
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace rt
