/*
 * Tests rt's extended value Ext: conversion from double, fixed-decimal text, rounding ties to
 * even, and multiply and divide. The table cases pick doubles that lie just beside a half, so the
 * output shows whether the full binary value decided the rounding rather than its short decimal
 * spelling. Division by zero is checked under a HostScope, where the trap becomes a Stopped
 * exception.
 */
#include <gtest/gtest.h>

#include "host/codes.h"
#include "rt/ext.h"
#include "support/fake_host.h"

namespace {

using rt::Divide;
using rt::Ext;
using rt::FixedText;
using rt::Multiply;
using rt::RoundEven;

struct TextCase {
  double value;
  int decimals;
  const char* text;
};

class FixedTextTable : public testing::TestWithParam<TextCase> {};

// Each value goes from double through Ext to text with the given number of decimals.
TEST_P(FixedTextTable, Writes) {
  EXPECT_EQ(FixedText(Ext::FromDouble(GetParam().value), GetParam().decimals), GetParam().text)
      << GetParam().value;
}

// 9.9996 at three decimals carries into "10.000". 1e30 prints every digit of its nearest double,
// and the smallest subnormal rounds to "0.000".
INSTANTIATE_TEST_SUITE_P(
    Table, FixedTextTable,
    testing::Values(TextCase{9.9996, 3, "10.000"}, TextCase{0.5, 2, "0.50"},
                    TextCase{12, 2, "12.00"}, TextCase{0.05, 2, "0.05"}, TextCase{1.37, 2, "1.37"},
                    TextCase{3.09, 2, "3.09"}, TextCase{0, 3, "0.000"}, TextCase{0, 2, "0.00"},
                    TextCase{-1.5, 2, "-1.50"},
                    TextCase{0.0005, 3, "0.001"},    // the double lies just above a half
                    TextCase{0.0015, 3, "0.002"},    // and this one just above too
                    TextCase{2.675, 2, "2.67"},      // the double lies just below 2.675
                    TextCase{-0.0004, 3, "-0.000"},  // the sign survives rounding to zero
                    TextCase{123456789.0, 3, "123456789.000"},
                    TextCase{9223372036854775808.0, 2, "9223372036854775808.00"},
                    TextCase{1e30, 0, "1000000000000000019884624838656"},
                    TextCase{4.9e-324, 3, "0.000"}));

// One case per quotient, checked both as an integer and as text.
struct QuotientCase {
  double dividend;
  double divisor;
  std::int64_t rounded;  // ties to even
  const char* text;      // 3 decimals
};

class ExtendedQuotient : public testing::TestWithParam<QuotientCase> {};

// The quotient keeps 64 bits: where a double quotient would land exactly on a half,
// the extended one lies beside it and decides the rounding.
TEST_P(ExtendedQuotient, RoundsFromSixtyFourBits) {
  // Both the rounded integer and the three-decimal text are checked, so the test shows which side
  // of a half the quotient lies on.
  const Ext q = Divide(Ext::FromDouble(GetParam().dividend), Ext::FromDouble(GetParam().divisor));
  EXPECT_EQ(RoundEven(q), GetParam().rounded);
  EXPECT_EQ(FixedText(q, 3), GetParam().text);
}

// 0.8 as a double lies just above 0.8, so 70 / 0.8 falls just below 87.5 and rounds to 87. Exact
// halves go to the even side: 70 / 28 = 2.5 gives 2, and 350 / 4 = 87.5 gives 88.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedQuotient,
    testing::Values(QuotientCase{70, 0.8, 87, "87.500"},  // double quotient: exactly 87.5
                    QuotientCase{350, 0.8, 437, "437.500"}, QuotientCase{350, 6.4, 55, "54.687"},
                    QuotientCase{70, 28, 2, "2.500"}, QuotientCase{350, 28, 12, "12.500"},
                    QuotientCase{70, 4, 18, "17.500"}, QuotientCase{350, 4, 88, "87.500"},
                    QuotientCase{70, 700, 0, "0.100"}, QuotientCase{350, 700, 0, "0.500"},
                    QuotientCase{350, 1.37, 255, "255.474"},
                    QuotientCase{350, 2.92, 120, "119.863"},
                    QuotientCase{350, 2.93, 119, "119.454"}, QuotientCase{350, 17.94, 20, "19.509"},
                    QuotientCase{350, 17.95, 19, "19.499"}, QuotientCase{350, 0.69, 507, "507.246"},
                    QuotientCase{70, -2.5, -28, "-28.000"}, QuotientCase{1, 3, 0, "0.333"},
                    QuotientCase{2, 3, 1, "0.667"}));

GTEST_TEST(RoundEven, TiesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    std::int64_t rounded;
  };
  // 2.4999999999999996 is the largest double below 2.5, so it gives 2, not a tie. -0.7 gives -1,
  // the nearest integer, not a truncation toward zero.
  for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{0.5, 0}, Case{1.5, 2}, Case{-2.5, -2},
                       Case{-3.5, -4}, Case{2.4999999999999996, 2}, Case{0.49999999999999994, 0},
                       Case{1e18, 1000000000000000000}, Case{0, 0}, Case{-0.7, -1}}) {
    EXPECT_EQ(RoundEven(Ext::FromDouble(c.value)), c.rounded) << c.value;
  }
}

// 1.37 * 500 gives 685, and 131.07 * 500 gives exactly 65535.
GTEST_TEST(Multiply, PauseLengths) {
  EXPECT_EQ(RoundEven(Multiply(Ext::FromDouble(1.37), Ext::FromDouble(500))), 685);
  EXPECT_EQ(RoundEven(Multiply(Ext::FromDouble(131.07), Ext::FromDouble(500))), 65535);
  // Both products are exact halves, so they go to the even neighbour: 62.5 gives 62 and 187.5
  // gives 188.
  EXPECT_EQ(RoundEven(Multiply(Ext::FromDouble(0.125), Ext::FromDouble(500))), 62);   // 62.5
  EXPECT_EQ(RoundEven(Multiply(Ext::FromDouble(0.375), Ext::FromDouble(500))), 188);  // 187.5
  // 0.001 lies just above a thousandth, so its product lies just above a half.
  EXPECT_EQ(RoundEven(Multiply(Ext::FromDouble(0.001), Ext::FromDouble(500))), 1);
}

// A nonzero value over zero and zero over zero stop with different codes. Each is in its own try,
// so the second still runs after the first stops.
GTEST_TEST(Divide, ByZeroIsARealTrap) {
  testing_support::HostScope scope;
  try {
    Divide(Ext::FromDouble(70), Ext::FromDouble(0));
    FAIL() << "no stop";
  } catch (const testing_support::Stopped& s) {
    EXPECT_EQ(s.code, host::kDivisionByZero);
  }
  try {
    Divide(Ext::FromDouble(0), Ext::FromDouble(0));
    FAIL() << "no stop";
  } catch (const testing_support::Stopped& s) {
    EXPECT_EQ(s.code, host::kInvalidRealOp);
  }
}

}  // namespace
