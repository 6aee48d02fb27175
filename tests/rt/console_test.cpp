/*
 * Tests rt's console reads and writes against the fake host, whose input is a queue of lines and
 * whose output collects into one string. A number read skips empty and blank lines, takes the
 * number from the next line and drops the rest of that line. Bad numbers and ended input stop with
 * their codes.
 */
#include <gtest/gtest.h>

#include "host/codes.h"
#include "rt/console.h"
#include "support/fake_host.h"

namespace {

using testing_support::HostScope;
using testing_support::Stopped;

GTEST_TEST(ReadUnsigned, SkipsBlanksAndEmptyLinesAndDiscardsTheRest) {
  HostScope scope;
  // The first two lines are skipped, and 3 is read from the third line after its tab and blanks.
  scope.host.input = {"", "   ", "\t 3 xyz", "7"};
  EXPECT_EQ(rt::ReadUnsigned(), 3u);
  EXPECT_EQ(rt::ReadUnsigned(), 7u);  // "xyz" went with its line
}

GTEST_TEST(ReadSigned, TakesAMinus) {
  HostScope scope;
  scope.host.input = {" -4"};
  EXPECT_EQ(rt::ReadSigned(), -4);
}

GTEST_TEST(Reads, StopWithTheirCodes) {
  struct Case {
    std::deque<std::string> input;
    bool is_signed;
    int code;
  };
  // 4294967296 (2^32) is too large for an unsigned read and 2147483648 (2^31) for a signed one. No
  // lines, or only blank ones, gives 100 instead of 106.
  for (const auto& c :
       {Case{{"1a"}, false, 106}, Case{{"-1"}, false, 106}, Case{{"4294967296"}, false, 106},
        Case{{"2147483648"}, true, 106}, Case{{}, false, 100}, Case{{"", "  "}, true, 100}}) {
    // A fresh scope per case keeps leftover input from one case out of the next.
    HostScope scope;
    scope.host.input = c.input;
    try {
      if (c.is_signed) {
        rt::ReadSigned();
      } else {
        rt::ReadUnsigned();
      }
      ADD_FAILURE() << "no stop";
    } catch (const Stopped& s) {
      EXPECT_EQ(s.code, c.code);
    }
  }
}

GTEST_TEST(ReadChar, FirstByteOrCarriageReturn) {
  HostScope scope;
  // An empty line reads as '\r', and the leading blank of " n" is returned, not skipped. A fourth
  // read finds no line left.
  scope.host.input = {"yes", "", " n"};
  EXPECT_EQ(rt::ReadChar(), 'y');
  EXPECT_EQ(rt::ReadChar(), '\r');
  EXPECT_EQ(rt::ReadChar(), ' ');
  try {
    rt::ReadChar();
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, host::kInputEnded);
  }
}

GTEST_TEST(Write, PutsItemsSideBySideAndEndsLinesWithCrLf) {
  HostScope scope;
  rt::Write("a");
  rt::WriteInt(-12);
  rt::WriteLn("x");
  rt::WriteLn();
  // Items are written with nothing between them, and a bare WriteLn adds only CR LF.
  EXPECT_EQ(scope.host.output, "a-12x\r\n\r\n");
}

}  // namespace
