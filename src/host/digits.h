// The value of a digit, for the number readers of the runtime and of the hosts.
#pragma once

namespace host {

// What DigitValue gives for a byte that is no digit of base 16 or below.
inline constexpr int kNoDigit = 16;

// 0..9 for "0".."9", 10..15 for "a".."f" and "A".."F"; kNoDigit for any other byte, so
// that `DigitValue(c) < base` tells a digit of any base up to 16.
constexpr int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNoDigit;
}

}  // namespace host
