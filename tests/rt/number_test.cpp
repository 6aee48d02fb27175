/*
 * Runs table-driven parameterized tests of rt::ParseUnsigned and rt::ParseSigned. Each row pairs
 * an input text with the value the parser must give, and std::nullopt means the text must be
 * refused. Each TEST_P compares the parser's result with its row and streams the text, so a
 * failing row names itself in the report.
 */
#include <gtest/gtest.h>

#include <optional>

#include "rt/number.h"

namespace {

// One row of the unsigned table; value is std::nullopt where the text must not parse.
struct UnsignedCase {
  const char* text;
  std::optional<std::uint32_t> value;
};

class UnsignedGrammar : public testing::TestWithParam<UnsignedCase> {};

TEST_P(UnsignedGrammar, Parses) {
  // GetParam().text is streamed after the check so the failure message shows which input failed.
  EXPECT_EQ(rt::ParseUnsigned(GetParam().text), GetParam().value) << GetParam().text;
}

// The rows allow one leading '+', then decimal digits or a radix prefix: $, x or 0x for hex in any
// case, % for binary and & for octal. So "&17" is 1*8+7 = 15 and "%10" is 2. The top of the range
// is 4294967295 in every radix, and one more is refused. A sign after a prefix, a second '+', a
// bare prefix, or a digit outside its radix ("%2", "&8") must give no number.
INSTANTIATE_TEST_SUITE_P(
    Table, UnsignedGrammar,
    testing::Values(UnsignedCase{"3", 3}, UnsignedCase{"+1", 1}, UnsignedCase{"03", 3},
                    UnsignedCase{"$3", 3}, UnsignedCase{"x3", 3}, UnsignedCase{"X1f", 31},
                    UnsignedCase{"0x10", 16}, UnsignedCase{"0XfF", 255}, UnsignedCase{"%10", 2},
                    UnsignedCase{"&17", 15}, UnsignedCase{"+$A", 10}, UnsignedCase{"0", 0},
                    UnsignedCase{"4294967295", 4294967295u}, UnsignedCase{"$FFFFFFFF", 4294967295u},
                    UnsignedCase{"%11111111111111111111111111111111", 4294967295u},
                    // no number
                    UnsignedCase{"4294967296", std::nullopt},
                    UnsignedCase{"$100000000", std::nullopt}, UnsignedCase{"-1", std::nullopt},
                    UnsignedCase{"-0", std::nullopt}, UnsignedCase{"a", std::nullopt},
                    UnsignedCase{"1.0", std::nullopt}, UnsignedCase{"1a", std::nullopt},
                    UnsignedCase{"+", std::nullopt}, UnsignedCase{"$", std::nullopt},
                    UnsignedCase{"0x", std::nullopt}, UnsignedCase{"%2", std::nullopt},
                    UnsignedCase{"&8", std::nullopt}, UnsignedCase{"++1", std::nullopt},
                    UnsignedCase{"$-1", std::nullopt}, UnsignedCase{"", std::nullopt}));

struct SignedCase {
  const char* text;
  std::optional<std::int32_t> value;
};

class SignedGrammar : public testing::TestWithParam<SignedCase> {};

TEST_P(SignedGrammar, Parses) {
  EXPECT_EQ(rt::ParseSigned(GetParam().text), GetParam().value) << GetParam().text;
}

// Decimal rows must stay within INT32_MIN..INT32_MAX, and "-0" is accepted here, unlike the
// unsigned table. Prefixed rows take the 32-bit pattern as two's complement before any minus is
// applied, so "-$FFFFFFFF" is -(-1) = 1 and "%...10" is -2.
INSTANTIATE_TEST_SUITE_P(
    Table, SignedGrammar,
    testing::Values(SignedCase{"4", 4}, SignedCase{"04", 4}, SignedCase{"-4", -4},
                    SignedCase{"+7", 7}, SignedCase{"2147483647", 2147483647},
                    SignedCase{"-2147483648", INT32_MIN}, SignedCase{"-0", 0},
                    // a radix prefix takes any 32-bit pattern as two's complement
                    SignedCase{"$FFFFFFFF", -1}, SignedCase{"$80000000", INT32_MIN},
                    SignedCase{"-$10", -16}, SignedCase{"%11111111111111111111111111111110", -2},
                    SignedCase{"-$FFFFFFFF", 1},
                    // no number
                    SignedCase{"2147483648", std::nullopt}, SignedCase{"-2147483649", std::nullopt},
                    SignedCase{"$100000000", std::nullopt}, SignedCase{"-", std::nullopt},
                    SignedCase{"--4", std::nullopt}, SignedCase{"4-", std::nullopt},
                    SignedCase{"-x", std::nullopt}));

}  // namespace
