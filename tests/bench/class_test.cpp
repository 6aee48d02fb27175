#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/class.h"
#include "bench/score.h"
#include "host/codes.h"
#include "host/encoding.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"
#include "support/work_dir.h"

namespace {

using testing_support::ProgramScope;
using testing_support::ReadBytes;
using testing_support::Stopped;
using testing_support::WorkDir;

const std::filesystem::path kResultFile{u8" CPU运算速度-测试结果.txt"};

std::string S(std::string_view v) {
  return std::string(v);
}

// The score block (score line, grade information, grade) on the screen for each average
// time, byte for byte as stored in fixtures/score_blocks.txt (GBK, CR LF, each block after
// a line "A=" and the average as the file shows it); the same block in the result file,
// after the average; FEN and the pauses after saving.
GTEST_TEST(ClassAndPrint, ScoreBlockOnScreenAndInTheFile) {
  struct Case {
    double a;
    const char* average;  // 2 decimals
    std::int64_t fen;
    std::uint32_t pause;
  };
  const Case cases[] = {
      {1.37, "1.37", 255, 685},
      {2.5, "2.50", 140, 1250},
      {2.92, "2.92", 120, 1460},  // the grade follows FEN: 119.863 is grade 1
      {2.93, "2.93", 119, 1465},
      {17.94, "17.94", 20, 8970},
      {17.95, "17.95", 19, 8975},
      {0.7, "0.70", 500, 350},
      {0.69, "0.69", 507, 345},  // above every grade
      // At or just below a half: the extended quotient decides, ties go to even.
      {0.8, "0.80", 437, 400},   // a double gives a bar of 87.5 and 88
      {6.4, "6.40", 55, 3200},   // just below 54.6875
      {28, "28.00", 12, 14000},  // 2.5 and 12.5 exactly
      {4, "4.00", 88, 2000},     // 17.5 and 87.5 exactly
      {700, "700.00", 0, 350000},
      // Averages so short that the bar or FEN outgrows 16 bits.
      {0.05, "0.05", 7000, 25},
      {0.01, "0.01", 35000, 5},
      // Pauses at and beyond 65535 ms.
      {131.07, "131.07", 3, 65535},
      {140, "140.00", 2, 70000},
      {0, "0.00", 0, 0},  // no score at all
      {-2, "-2.00", -175, 0},
  };
  std::string screens;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    ProgramScope scope;
    WorkDir cwd;
    quorvel::HE = 1;
    quorvel::TIMECLASS = c.a;
    scope.host.input = {"y"};
    quorvel::CLASS(c.a);

    const std::string& out = scope.host.output;
    const std::string block = out.substr(0, out.find(txt::SAVE_PROMPT));
    screens += "A=" + S(c.average) + "\r\n" + block;
    const std::string file = ReadBytes(kResultFile);
    EXPECT_NE(file.find("\r\n" + S(txt::AVG_LABEL) + c.average + S(txt::SECONDS) + "\r\n" + block +
                        S(txt::STAR_LINE) + "\r\n"),
              std::string::npos)
        << host::GbkToUtf8(file);
    EXPECT_EQ(quorvel::ScoreOf(c.a).fen, c.fen);
    EXPECT_EQ(scope.host.sleeps, (std::vector<std::uint32_t>{c.pause, 300}));
  }
  EXPECT_EQ(screens, ReadBytes(std::filesystem::path(QUORVEL_FIXTURE_DIR) / "score_blocks.txt"))
      << host::GbkToUtf8(screens);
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
    EXPECT_EQ(s.code, host::kInputEnded);
  }
}

}  // namespace
