/*
 * Works out the score line's bar and figure and the grade text from the shown average, in long
 * double arithmetic.
 */
#include "e2e/score_lines.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace testing_support {

std::optional<ScoreLines> ExpectedScoreLines(const std::string& figure) {
  std::size_t used = 0;
  const double a = std::stod(figure, &used);
  // The whole string must parse; !(a >= 0) also rejects NaN.
  if (LDBL_MANT_DIG != 64 || used != figure.size() || !(a >= 0)) return std::nullopt;
  if (a == 0) {
    return ScoreLines{.score = "  您的CPU的得分为: 平均用时计为0.00秒，无法评分",
                      .grade = "  您的计算机运算性能评价为:"};
  }
  // For "0.81": 70/0.81 rounds to a bar of 86, and 350/0.81 = 432.0987… prints as "432.099" and
  // rounds to 432.
  const long double bar = std::nearbyintl(70.0L / a);
  const long double points = 350.0L / a;
  const long double fen = std::nearbyintl(points);
  char score[64];
  std::snprintf(score, sizeof score, "%.3Lf", points);
  const char* grades[] = {" 7级：极差 (+﹏+)~狂晕",   " 6级：很差 o(︶︿︶)o唉",
                          " 5级：差 ( ⊙ _ ⊙ )勉强吧", " 4级：一般 ( ^_^ )不错嘛",
                          " 3级：好 (*^__^*) 嘻嘻……", " 2级：很好 ( ⊙o⊙ )哇"};
  std::string grade;
  // 432 falls in 120 to 500, the first grade; 50 picks grades[50/20] = grades[2]; a figure of 0 or
  // above 500 leaves the grade empty.
  if (fen >= 120 && fen <= 500) {
    grade = " 1级：极好 o(≧v≦)o~~好棒";
  } else if (fen >= 1 && fen < 120) {
    grade = grades[static_cast<int>(fen) / 20];
  }
  return ScoreLines{.score = "  您的CPU的得分为:" +
                             std::string(static_cast<std::size_t>(bar), '#') + " " + score + "分",
                    .grade = "  您的计算机运算性能评价为:" + grade};
}

}  // namespace testing_support
