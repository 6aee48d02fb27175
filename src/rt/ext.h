// Extended-precision reals: a 64-bit significand, rounded to nearest-even, computed
// in integers so that every compiler and processor gets the same bits (long double is
// that format only on some of them).
//
// The program needs few operations on them: a quotient or product of two doubles,
// rounding to an integer (ties to even) and the fixed-point text (halves away from
// zero).  Values are finite: what would not be (a division by zero, an infinite or NaN
// double) ends the program with the run-time error stop.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

struct Ext {
  bool negative = false;
  std::uint64_t significand = 0;  // top bit set unless the value is 0
  int exponent = 0;               // value = significand * 2^exponent

  static Ext FromDouble(double d);
  bool IsZero() const { return significand == 0; }
};

// x / y, exactly rounded to 64 bits.  Run-time error 200 when y is 0 (207 for 0/0).
Ext Divide(Ext x, Ext y);
// x * y, exactly rounded to 64 bits.
Ext Multiply(Ext x, Ext y);

// Nearest integer, an exact half to the even neighbour.  Run-time error 207 when the
// result does not fit 64 bits.
std::int64_t RoundEven(Ext x);

// Fixed-point text with `decimals` digits after the point: "-" when negative, no
// leading zeros, "0" for a zero integer part.  The exact value is brought to
// `decimals` digits with halves going away from zero (9.9996 gives "10.000").
std::string FixedText(Ext x, int decimals);

}  // namespace rt
