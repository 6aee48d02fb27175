/*
 * Checks that the host's GBK and UTF-8 conversions turn the same text into each other exactly, and
 * that whatever one side cannot hold becomes a single "?" each.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/encoding.h"

namespace {

GTEST_TEST(Encoding, GbkAndUtf8CarryTheSameText) {
  struct Case {
    std::string gbk;
    std::string utf8;
  };
  for (const auto& c : {
           Case{"", ""},
           Case{"1.CPU ok\r\n", "1.CPU ok\r\n"},
           Case{"\xD1\xA1\xCF\xEE\xA3\xBA", "选项："},
           Case{"\xA3\xAC\xA1\xA3", "，。"},
           Case{" CPU\xD4\xCB\xCB\xE3\xCB\xD9\xB6\xC8-\xB2\xE2\xCA\xD4\xBD\xE1\xB9\xFB.txt",
                " CPU运算速度-测试结果.txt"},
       }) {
    EXPECT_EQ(host::GbkToUtf8(c.gbk), c.utf8);
    // Each pair is checked in both directions, so a case passes only when the conversion
    // round-trips.
    EXPECT_EQ(host::Utf8ToGbk(c.utf8), c.gbk);
  }
}

GTEST_TEST(Encoding, WhatCannotBeConvertedBecomesAQuestionMark) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A lead byte with no valid second byte, and one at the very end.
  for (const auto& c : {Case{"a\x81 b", "a? b"}, Case{"\xD1\xA1\xCF", "选?"}}) {
    // Streaming the input names the failing case in the message.
    EXPECT_EQ(host::GbkToUtf8(c.in), c.out) << c.in;
  }
  // Characters GBK lacks, one "?" each.
  for (const auto& c : {Case{"a한b", "a?b"}, Case{"😀", "?"}}) {
    EXPECT_EQ(host::Utf8ToGbk(c.in), c.out) << c.in;
  }
}

}  // namespace
