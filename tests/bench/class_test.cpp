#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/class.h"
#include "bench/score.h"
#include "host/encoding.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"
#include "support/work_dir.h"

namespace {

using testing_support::ProgramScope;
using testing_support::Stopped;
using testing_support::WorkDir;

const std::filesystem::path kResultFile{u8" CPU运算速度-测试结果.txt"};

std::string FileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string S(std::string_view v) {
  return std::string(v);
}

// The score, bar and grade of one average time, on the screen and in the result file.
GTEST_TEST(ClassAndPrint, ScoreBarGradeAndPauseAgree) {
  constexpr int kTooShort = -1;
  struct Case {
    double a;
    int bar;  // kTooShort: no score at all
    const char* score;
    std::int64_t fen;
    std::string_view grade;  // empty: none
    const char* average;     // the average line of the file, 2 decimals
    std::uint32_t pause;
  };
  const Case cases[] = {
      {1.37, 51, "255.474", 255, txt::GRADE_1, "1.37", 685},
      {2.5, 28, "140.000", 140, txt::GRADE_1, "2.50", 1250},
      {2.92, 24, "119.863", 120, txt::GRADE_1, "2.92", 1460},  // the grade follows FEN
      {2.93, 24, "119.454", 119, txt::GRADE_2, "2.93", 1465},
      {17.94, 4, "19.509", 20, txt::GRADE_6, "17.94", 8970},
      {17.95, 4, "19.499", 19, txt::GRADE_7, "17.95", 8975},
      {0.7, 100, "500.000", 500, txt::GRADE_1, "0.70", 350},
      {0.69, 101, "507.246", 507, {}, "0.69", 345},
      // At or just below a half: the extended quotient decides, ties go to even.
      {0.8, 87, "437.500", 437, txt::GRADE_1, "0.80", 400},  // a double gives 87.5 and 88
      {6.4, 11, "54.687", 55, txt::GRADE_5, "6.40", 3200},   // just below 54.6875
      {28, 2, "12.500", 12, txt::GRADE_7, "28.00", 14000},   // 2.5 and 12.5 exactly
      {4, 18, "87.500", 88, txt::GRADE_3, "4.00", 2000},     // 17.5 and 87.5 exactly
      {700, 0, "0.500", 0, {}, "700.00", 350000},
      // Averages so short that the bar or FEN outgrows 16 bits.
      {0.05, 1400, "7000.000", 7000, {}, "0.05", 25},
      {0.01, 7000, "35000.000", 35000, {}, "0.01", 5},
      // Pauses at and beyond 65535 ms.
      {131.07, 1, "2.670", 3, txt::GRADE_7, "131.07", 65535},
      {140, 0, "2.500", 2, txt::GRADE_7, "140.00", 70000},
      {0, kTooShort, nullptr, 0, {}, "0.00", 0},
      {-2, 0, "-175.000", -175, {}, "-2.00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    ProgramScope scope;
    WorkDir cwd;
    quorvel::HE = 1;
    quorvel::TIMECLASS = c.a;
    scope.host.input = {"y"};
    quorvel::CLASS(c.a);

    const std::string score_line =
        c.bar == kTooShort
            ? S(txt::SCORE_LABEL) + S(txt::SCORE_TOO_SHORT)
            : S(txt::SCORE_LABEL) + std::string(c.bar, '#') + " " + c.score + S(txt::POINTS);
    // With a grade an empty line follows it; without, the next line follows at once.
    const std::string grade_lines =
        S(txt::GRADE_LABEL) + (c.grade.empty() ? "" : S(c.grade) + "\r\n") + "\r\n";
    const std::string middle = score_line + "\r\n\r\n" + S(txt::GRADE_INFO) + "\r\n\r\n";

    EXPECT_EQ(scope.host.output.substr(0, scope.host.output.find("<CLS>")),
              middle + grade_lines + S(txt::SAVE_PROMPT) + "y\r\n");
    const std::string file = FileBytes(kResultFile);
    EXPECT_NE(file.find("\r\n" + S(txt::AVG_LABEL) + c.average + S(txt::SECONDS) + "\r\n" + middle +
                        grade_lines + S(txt::STAR_LINE) + "\r\n"),
              std::string::npos)
        << rt::GbkToUtf8(file);
    EXPECT_EQ(quorvel::ScoreOf(c.a).fen, c.fen);
    EXPECT_EQ(scope.host.sleeps, (std::vector<std::uint32_t>{c.pause, 300}));
  }
}

// Each grade text, byte for byte in GBK, at the edges of its range of FEN.
GTEST_TEST(Grade, TextsAndTheirRanges) {
  const std::string g7 =
      "\x20\x37\xbc\xb6\xa3\xba\xbc\xab\xb2\xee\x20\x28\x2b\xa9\x6e\x2b\x29\x7e\xbf\xf1\xd4\xce";
  const std::string g6 =
      "\x20\x36\xbc\xb6\xa3\xba\xba\xdc\xb2\xee\x20\x6f\x28\xa6\xe1\xa6\xe4\xa6\xe1\x29\x6f\xb0"
      "\xa6";
  const std::string g5 =
      "\x20\x35\xbc\xb6\xa3\xba\xb2\xee\x20\x28\x20\xa1\xd1\x20\x5f\x20\xa1\xd1\x20\x29\xc3\xe3\xc7"
      "\xbf\xb0\xc9";
  const std::string g4 =
      "\x20\x34\xbc\xb6\xa3\xba\xd2\xbb\xb0\xe3\x20\x28\x20\x5e\x5f\x5e\x20\x29\xb2\xbb\xb4\xed\xc2"
      "\xef";
  const std::string g3 =
      "\x20\x33\xbc\xb6\xa3\xba\xba\xc3\x20\x28\x2a\x5e\x5f\x5f\x5e\x2a\x29\x20\xce\xfb\xce\xfb\xa1"
      "\xad\xa1\xad";
  const std::string g2 =
      "\x20\x32\xbc\xb6\xa3\xba\xba\xdc\xba\xc3\x20\x28\x20\xa1\xd1\x6f\xa1\xd1\x20\x29\xcd\xdb";
  const std::string g1 =
      "\x20\x31\xbc\xb6\xa3\xba\xbc\xab\xba\xc3\x20\x6f\x28\xa8\x52\x76\xa8\x51\x29\x6f\x7e\x7e\xba"
      "\xc3\xb0\xf4";
  struct Case {
    std::int64_t fen;
    std::string text;
  };
  const Case cases[] = {
      {-175, ""}, {0, ""},   {1, g7},   {19, g7},  {20, g6},  {39, g6},
      {40, g5},   {59, g5},  {60, g4},  {79, g4},  {80, g3},  {99, g3},
      {100, g2},  {119, g2}, {120, g1}, {500, g1}, {501, ""}, {35000, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quorvel::GradeText(c.fen), c.text) << c.fen;
  }
}

// Answers to the save prompt: only a lower-case "y" or "n" first on the line counts.
GTEST_TEST(SavePrompt, AsksAgainUntilYOrN) {
  struct Case {
    std::deque<std::string> answers;
    int refused;  // error texts written
    bool saved;
  };
  const Case cases[] = {
      {{"n"}, 0, false},
      {{"y"}, 0, true},
      {{"x", "Y", "yes"}, 2, true},
      {{"", " y", "N", "no"}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.back());
    ProgramScope scope;
    WorkDir cwd;
    quorvel::HE = 1;
    quorvel::TIMECLASS = 2.5;
    scope.host.input = c.answers;
    quorvel::CLASS(2.5);

    // Each error text stands at the start of the line after the refused answer.
    std::string dialogue = S(txt::SAVE_PROMPT);
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      if (i > 0) dialogue += S(txt::SAVE_RETRY);
      dialogue += c.answers[i] + "\r\n";
    }
    const std::string& out = scope.host.output;
    const auto at = out.find(txt::SAVE_PROMPT);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at, dialogue.size()), dialogue);
    int refused = 0;
    for (auto p = out.find(txt::SAVE_RETRY); p != std::string::npos;
         p = out.find(txt::SAVE_RETRY, p + 1)) {
      ++refused;
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(std::filesystem::exists(kResultFile), c.saved);
    EXPECT_EQ(out.size() > at + dialogue.size(), c.saved);  // PRINT's messages
    EXPECT_TRUE(scope.host.input.empty());
  }
}

GTEST_TEST(SavePrompt, InputEndingWhileItWaitsStopsWith100) {
  ProgramScope scope;
  scope.host.input = {"maybe"};
  try {
    quorvel::CLASS(2.5);
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, 100);
  }
}

}  // namespace
