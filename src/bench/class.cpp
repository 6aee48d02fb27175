#include "bench/class.h"

#include "bench/print.h"
#include "bench/score.h"
#include "quorvel_texts.h"
#include "rt/console.h"
#include "rt/runerror.h"

namespace quorvel {

void CLASS(double A) {
  rt::Frame frame{"CLASS"};
  const Score score = ScoreOf(A);
  rt::WriteLn(ScoreLine(score));

  rt::WriteLn();
  rt::WriteLn(txt::GRADE_INFO);
  rt::WriteLn();
  // A grade ends its line and leaves an empty one; without a grade the second line end
  // closes the label's line, and the save prompt follows directly.
  rt::Write(txt::GRADE_LABEL);
  if (const auto grade = GradeText(score.fen); !grade.empty()) rt::WriteLn(grade);
  rt::WriteLn();

  // Only a lower-case "y" or "n" as the first character of the line will do; the prompt
  // is not repeated, only the note that the answer was wrong.
  rt::Write(txt::SAVE_PROMPT);
  char PC = rt::ReadChar();
  while (PC != 'y' && PC != 'n') {
    rt::Write(txt::SAVE_RETRY);
    PC = rt::ReadChar();
  }
  if (PC == 'y') PRINT(A);
}

}  // namespace quorvel
