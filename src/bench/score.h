// The score of a test: from the average time per core `A` in seconds, its figure, the
// bar of "#", the score 350/A, the integer score FEN that picks one of 7 grades, and the
// pause after saving.  TEST and CLASS show them and WRITERESULT saves them, both through
// AverageFigure and WriteScoreBlock, so the screen and the result file agree by
// construction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rt/ext.h"
#include "rt/sink.h"

namespace quorvel {

struct Score {
  // False when `A` is 0: the average per core, the ten runs' whole time over ten times
  // the cores in hundredths of a second, came out 0.00, and there is nothing to divide
  // by.  The other fields are then 0.
  bool timed = false;
  // 70/A rounded (an exact half to the even neighbour); no "#" when 0 or less.
  std::int64_t bar = 0;
  // 350/A, shown with 3 decimals.
  rt::Ext points;
  // 350/A rounded like the bar; it alone picks the grade.
  std::int64_t fen = 0;
};

// The score for `A`.  Both quotients are taken in extended precision straight from the
// doubles 70.0, 350.0 and `A`, never narrowed to a double, so that a quotient just
// below a half (70/0.8) rounds down on every compiler and processor.  The integers are
// 64-bit, so a very short average gives its long bar and a FEN above 500 in full.
Score ScoreOf(double A);

// The average time per core `A` as the screen and the result file both show it: 2
// decimals, no blanks ("1.37", "0.00").
std::string AverageFigure(double A);

// The score line without its line end: "  您的CPU的得分为:", the bar, a blank, the score
// with 3 decimals and "分"; for an untimed test the label and a note that it cannot be
// scored.
std::string ScoreLine(const Score& score);

// The grade text for FEN in 1..500, with its leading blank; empty for any other FEN.
std::string_view GradeText(std::int64_t fen);

// The grade for FEN, 1 (the best) to 7; none for FEN outside 1..500, where no grade text
// is shown.
std::optional<int> GradeOf(std::int64_t fen);

// Writes the score block for `A` to `out`: the score line, an empty line, the grade
// information, an empty line and the grade label.  A grade ends the label's line and
// leaves an empty one; without a grade the second line end closes the label's line, and
// what follows comes directly.
void WriteScoreBlock(rt::Sink& out, double A);

// Milliseconds to pause after saving: half a second per second of `A`, rounded like the
// bar; 0 for an `A` of 0 or below.
std::uint32_t PauseAfterSaving(double A);

}  // namespace quorvel
