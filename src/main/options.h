// The answers that end the program at once: the help and the version, on standard output.
#pragma once

namespace quorvel {

// Each writes its lines on standard output and gives the exit status: 0, or 1 when they
// did not all go out.  They touch no file and run nothing.
int AnswerHelp();
int AnswerVersion();

}  // namespace quorvel
