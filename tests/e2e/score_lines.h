// What the score and grade lines of a finished test must read, worked out from the average
// time the screen showed, independently of the program's own arithmetic.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

struct ScoreLines {
  std::string score;  // "  您的CPU的得分为:" with its bar and score, in UTF-8
  std::string grade;  // "  您的计算机运算性能评价为:" with its grade text, if any
};

// The lines for the average `figure` ("0.81"; "0.00" cannot be scored).  Nothing where
// they cannot be worked out: this compiler has no 80-bit long double (the extended
// precision that decides the rounding), or the figure is not a number of 0 or more, which
// a caller must take for a failure.
std::optional<ScoreLines> ExpectedScoreLines(const std::string& figure);

}  // namespace testing_support
