#include "bench/class.h"

#include "bench/print.h"
#include "bench/score.h"
#include "quorvel_texts.h"
#include "rt/console.h"
#include "rt/runerror.h"

namespace quorvel {

void CLASS(double A) {
  rt::Frame frame{"CLASS"};
  WriteScoreBlock(rt::Console(), A);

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
