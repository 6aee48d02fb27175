/*
 * Tests how one batch line is taken apart. ParseBatchLine yields the @ quiet mark, the command
 * name, the text after it, the character that follows echo, a comment flag for labels and remarks,
 * and the redirection kept from the line together with its target. SplitWords breaks an argument
 * string on blanks and tabs and keeps a quoted word whole without its quotes.
 */
#include "cmd/batch_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvel::cmd::BatchLine;
using quorvel::cmd::ParseBatchLine;
using quorvel::cmd::Redirect;
using quorvel::cmd::SplitWords;
using Mode = Redirect::Mode;

GTEST_TEST(BatchLine, Parts) {
  struct Case {
    std::string line;
    bool quiet;
    std::string name;
    std::string text;
    Mode mode;
    std::string target;
  };
  // In "echo a >f1 >>f2" both redirections are lifted out, leaving "a  " with the two blanks that
  // stood around them; only the later >>f2 is kept. "frob>" sets the mode even with an empty
  // target.
  const Case cases[] = {
      // Everything before the ">" is the text, its trailing blank included.
      {"echo @ >>c:\\cputest.dat", false, "echo", "@ ", Mode::kAppend, "c:\\cputest.dat"},
      {"@echo off", true, "echo", "off", Mode::kNone, ""},
      {"  @ @title Quorvel -- x  ", true, "title", "Quorvel -- x  ", Mode::kNone, ""},
      {"systeminfo >test.txt", false, "systeminfo", "", Mode::kTruncate, "test.txt"},
      {"attrib +s +h  c:\\cputest.dat", false, "attrib", "+s +h  c:\\cputest.dat", Mode::kNone, ""},
      // The redirection may stand anywhere; the rest of the line stays.
      {"echo a > \"my file.txt\" b", false, "echo", "a  b", Mode::kTruncate, "my file.txt"},
      {"echo a >f1 >>f2", false, "echo", "a  ", Mode::kAppend, "f2"},
      // Quotes and carets keep ">" as text.
      {"echo \"a>b\"", false, "echo", "\"a>b\"", Mode::kNone, ""},
      {"echo a^>b^^", false, "echo", "a>b^", Mode::kNone, ""},
      // A GBK character whose second byte is "^" is not an escape.
      {"title \x81^x", false, "title", "\x81^x", Mode::kNone, ""},
      {"echo.", false, "echo", "", Mode::kNone, ""},
      {"ECHO:hi there", false, "ECHO", "hi there", Mode::kNone, ""},
      {"", false, "", "", Mode::kNone, ""},
      {"   ", false, "", "", Mode::kNone, ""},
      {"del", false, "del", "", Mode::kNone, ""},
      {"frob>", false, "frob", "", Mode::kTruncate, ""},
  };
  // None of these lines is a label or remark, so comment must stay false for all of them.
  for (const Case& c : cases) {
    const BatchLine p = ParseBatchLine(c.line);
    EXPECT_EQ(p.quiet, c.quiet) << c.line;
    EXPECT_FALSE(p.comment) << c.line;
    EXPECT_EQ(p.name, c.name) << c.line;
    EXPECT_EQ(p.text, c.text) << c.line;
    EXPECT_EQ(p.redirect.mode, c.mode) << c.line;
    EXPECT_EQ(p.redirect.target, c.target) << c.line;
  }
}

// The character after echo is kept because the interpreter acts on it: "echo." prints an empty
// line, while a bare "echo" reports the echo state; with nothing after the name it is NUL.
GTEST_TEST(BatchLine, EchoSeparatorIsKept) {
  EXPECT_EQ(ParseBatchLine("echo.").separator, '.');
  EXPECT_EQ(ParseBatchLine("echo hi").separator, ' ');
  EXPECT_EQ(ParseBatchLine("echo").separator, '\0');
}

// A leading colon makes a label even after @, and rem in any case turns the rest of the line,
// redirection included, into a remark.
GTEST_TEST(BatchLine, LabelsAndRemarksDoNothing) {
  for (const char* line : {":start", "@:start", "rem echo x >f", "REM"}) {
    EXPECT_TRUE(ParseBatchLine(line).comment) << line;
  }
}

// Runs of blanks and tabs count as one break, quotes join a word and are dropped, and an all-blank
// string gives no words.
GTEST_TEST(BatchLine, Words) {
  EXPECT_EQ(SplitWords("+s +h  c:\\cputest.dat"),
            (std::vector<std::string>{"+s", "+h", "c:\\cputest.dat"}));
  EXPECT_EQ(SplitWords(" /q \"a b.txt\"\tc "), (std::vector<std::string>{"/q", "a b.txt", "c"}));
  EXPECT_EQ(SplitWords("   "), std::vector<std::string>{});
}

}  // namespace
