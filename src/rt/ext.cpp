#include "rt/ext.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "rt/runerror.h"

namespace rt {
namespace {

// Just enough of a 128-bit unsigned integer, written out so that it means the same
// on every compiler.
struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

U128 MulWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  U128 r;
  r.lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
  r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  return r;
}

U128 AddWide(U128 a, U128 b) {
  U128 r;
  r.lo = a.lo + b.lo;
  r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
  return r;
}

U128 Shr(U128 a, int s) {  // 0 <= s < 128
  if (s == 0) return a;
  if (s >= 64) return {0, a.hi >> (s - 64)};
  return {a.hi >> s, (a.lo >> s) | (a.hi << (64 - s))};
}

U128 Bit(int s) {  // 2^s, 0 <= s < 128
  return s >= 64 ? U128{std::uint64_t{1} << (s - 64), 0} : U128{0, std::uint64_t{1} << s};
}

// Decimal digits of a 128-bit value, no leading zeros ("0" for zero).
std::string Decimal(U128 v) {
  std::string digits;
  do {
    // Long division by 10 in 32-bit limbs.
    std::uint32_t limbs[4] = {
        static_cast<std::uint32_t>(v.hi >> 32), static_cast<std::uint32_t>(v.hi),
        static_cast<std::uint32_t>(v.lo >> 32), static_cast<std::uint32_t>(v.lo)};
    std::uint64_t rem = 0;
    for (auto& limb : limbs) {
      std::uint64_t cur = (rem << 32) | limb;
      limb = static_cast<std::uint32_t>(cur / 10);
      rem = cur % 10;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + rem));
    v.hi = (std::uint64_t{limbs[0]} << 32) | limbs[1];
    v.lo = (std::uint64_t{limbs[2]} << 32) | limbs[3];
  } while (v.hi != 0 || v.lo != 0);
  return digits;
}

// Decimal digits of significand * 2^exponent for exponent >= 0, any size.
std::string DecimalShifted(std::uint64_t significand, int exponent) {
  std::vector<std::uint32_t> limbs;  // base 10^9, least significant first
  for (std::uint64_t v = significand; v != 0; v /= 1000000000u) {
    limbs.push_back(static_cast<std::uint32_t>(v % 1000000000u));
  }
  for (int i = 0; i < exponent; ++i) {
    std::uint32_t carry = 0;
    for (auto& limb : limbs) {
      std::uint64_t cur = std::uint64_t{limb} * 2 + carry;
      limb = static_cast<std::uint32_t>(cur % 1000000000u);
      carry = static_cast<std::uint32_t>(cur / 1000000000u);
    }
    if (carry != 0) limbs.push_back(carry);
  }
  if (limbs.empty()) return "0";
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    digits.append(9 - part.size(), '0').append(part);
  }
  return digits;
}

// Rounds a significand with its round and sticky bits to nearest-even.
Ext Rounded(bool negative, std::uint64_t significand, int exponent, bool round, bool sticky) {
  if (round && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top bit
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {negative, significand, exponent};
}

}  // namespace

Ext Ext::FromDouble(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) RunError(host::kInvalidRealOp);  // infinity or NaN
  int e;
  if (biased == 0) {
    if (m == 0) return {negative, 0, 0};
    e = -1074;  // subnormal
  } else {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int shift = std::countl_zero(m);
  return {negative, m << shift, e - shift};
}

Ext Divide(Ext x, Ext y) {
  if (y.IsZero()) RunError(x.IsZero() ? host::kInvalidRealOp : host::kDivisionByZero);
  const bool negative = x.negative != y.negative;
  if (x.IsZero()) return {negative, 0, 0};
  // Long division, one quotient bit at a time.  `carry` is the 65th bit of the
  // remainder after a shift; the true remainder stays below twice the divisor.
  std::uint64_t rem = x.significand;
  bool carry = false;
  int exponent = x.exponent - y.exponent;
  if (rem < y.significand) {  // the quotient's first bit is worth 1/2
    carry = (rem >> 63) != 0;
    rem <<= 1;
    --exponent;
  }
  auto next_bit = [&] {
    const bool bit = carry || rem >= y.significand;
    if (bit) rem -= y.significand;
    return bit;
  };
  std::uint64_t q = 0;
  for (int i = 0; i < 64; ++i) {
    q = (q << 1) | (next_bit() ? 1 : 0);
    carry = (rem >> 63) != 0;
    rem <<= 1;
  }
  const bool round = next_bit();
  return Rounded(negative, q, exponent - 63, round, rem != 0);
}

Ext Multiply(Ext x, Ext y) {
  const bool negative = x.negative != y.negative;
  if (x.IsZero() || y.IsZero()) return {negative, 0, 0};
  U128 p = MulWide(x.significand, y.significand);  // at least 2^126
  int exponent = x.exponent + y.exponent + 64;
  if ((p.hi >> 63) == 0) {
    p.hi = (p.hi << 1) | (p.lo >> 63);
    p.lo <<= 1;
    --exponent;
  }
  return Rounded(negative, p.hi, exponent, (p.lo >> 63) != 0, (p.lo << 1) != 0);
}

std::int64_t RoundEven(Ext x) {
  if (x.IsZero() || x.exponent <= -65) return 0;  // |x| < 1/2
  if (x.exponent >= 0) {
    // At least 2^63: only -2^63 itself fits.
    if (x.negative && x.exponent == 0 && x.significand == std::uint64_t{1} << 63) {
      return INT64_MIN;
    }
    RunError(host::kInvalidRealOp);
  }
  const int s = -x.exponent;  // 1..64
  const std::uint64_t whole = s == 64 ? 0 : x.significand >> s;
  const std::uint64_t fraction =
      s == 64 ? x.significand : x.significand & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  std::uint64_t r = whole;
  if (fraction > half || (fraction == half && (whole & 1) != 0)) ++r;
  if (r > static_cast<std::uint64_t>(INT64_MAX)) RunError(host::kInvalidRealOp);
  return x.negative ? -static_cast<std::int64_t>(r) : static_cast<std::int64_t>(r);
}

std::string FixedText(Ext x, int decimals) {
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string digits;  // |x| * 10^decimals, halves rounded up
  if (x.IsZero()) {
    digits = "0";
  } else if (x.exponent >= 0) {
    digits = DecimalShifted(x.significand, x.exponent) + std::string(decimals, '0');
  } else {
    const int s = -x.exponent;
    const U128 scaled = MulWide(x.significand, scale);  // below 2^124 for decimals <= 18
    digits = s >= 125 ? "0" : Decimal(Shr(AddWide(scaled, Bit(s - 1)), s));
  }
  // The text is put together in one buffer from views of the digits: the sign, the whole
  // part ("0" when the digits are all decimals), the point, the zeros the digits lack on the
  // left, then the decimals.
  const std::string_view all = digits;
  const std::size_t places = static_cast<std::size_t>(decimals);
  const std::size_t whole = all.size() > places ? all.size() - places : 0;
  std::string text;
  text.reserve(3 + places + whole);
  if (x.negative) text.push_back('-');
  if (whole == 0) {
    text.push_back('0');
  } else {
    text.append(all.substr(0, whole));
  }
  if (places > 0) {
    text.push_back('.');
    text.append(places - (all.size() - whole), '0');
    text.append(all.substr(whole));
  }
  return text;
}

}  // namespace rt
