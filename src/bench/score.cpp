/*
 * Turns the average seconds per core `A` into the shown score. ScoreOf derives the bar length, the
 * points and the rounded fen from `A`; ScoreLine and GradeText turn them into text; and
 * WriteScoreBlock writes both in one layout to any sink, console or result file. PauseAfterSaving
 * scales `A` into the pause after saving.
 */
#include "bench/score.h"

#include "quorvel_texts.h"
#include "rt/checked.h"

namespace quorvel {
namespace {

// The grade table: the lowest FEN of each row, best row first, up to 500.
struct GradeRow {
  std::int64_t from;
  std::string_view text;
};
constexpr std::int64_t kBestFen = 500;
// Rows must stay in falling order of `from`, since the first row the fen reaches wins; a fen below
// 1 or above kBestFen gets no grade.
constexpr GradeRow kGrades[] = {
    {120, txt::GRADE_1}, {100, txt::GRADE_2}, {80, txt::GRADE_3}, {60, txt::GRADE_4},
    {40, txt::GRADE_5},  {20, txt::GRADE_6},  {1, txt::GRADE_7},
};

}  // namespace

// Example: A = 3.5 gives a bar of 70/3.5 = 20, points 100.000 and fen 100, which is grade row 2.
Score ScoreOf(double A) {
  Score score;
  const rt::Ext a = rt::Ext::FromDouble(A);
  if (a.IsZero()) return score;
  score.timed = true;
  score.bar = rt::RoundEven(rt::Divide(rt::Ext::FromDouble(70.0), a));
  score.points = rt::Divide(rt::Ext::FromDouble(350.0), a);
  score.fen = rt::RoundEven(score.points);
  return score;
}

std::string AverageFigure(double A) {
  return rt::FixedText(rt::Ext::FromDouble(A), 2);
}

std::string ScoreLine(const Score& score) {
  std::string line(txt::SCORE_LABEL);
  if (!score.timed) return line.append(txt::SCORE_TOO_SHORT);
  // A negative `A` gives a negative bar, so no marks are drawn.
  if (score.bar > 0) line.append(static_cast<std::size_t>(score.bar), '#');
  line += ' ';
  line += rt::FixedText(score.points, 3);
  line += txt::POINTS;
  return line;
}

std::string_view GradeText(std::int64_t fen) {
  if (fen > kBestFen) return {};
  for (const GradeRow& row : kGrades) {
    if (fen >= row.from) return row.text;
  }
  return {};
}

std::optional<int> GradeOf(std::int64_t fen) {
  if (fen > kBestFen) return std::nullopt;
  for (std::size_t row = 0; row < std::size(kGrades); ++row) {
    if (fen >= kGrades[row].from) return static_cast<int>(row) + 1;
  }
  return std::nullopt;
}

void WriteScoreBlock(rt::Sink& out, double A) {
  const Score score = ScoreOf(A);
  out.WriteLn(ScoreLine(score));
  out.WriteLn();
  out.WriteLn(txt::GRADE_INFO);
  out.WriteLn();
  out.Write(txt::GRADE_LABEL);
  // With no grade text, the blank WriteLn below ends the label line.
  if (const auto grade = GradeText(score.fen); !grade.empty()) out.WriteLn(grade);
  out.WriteLn();
}

// Example: A = 2.0 gives 1000 ms; a zero or negative `A` gives no pause.
std::uint32_t PauseAfterSaving(double A) {
  const std::int64_t ms =
      rt::RoundEven(rt::Multiply(rt::Ext::FromDouble(A), rt::Ext::FromDouble(500.0)));
  return ms > 0 ? rt::Narrow<std::uint32_t>(ms) : 0;
}

}  // namespace quorvel
