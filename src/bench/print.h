#pragma once

namespace quorvel {

// Saves the test just shown: clears the screen, says that it saves, has WRITERESULT
// write the result file for `A`, then pauses half a second per second of `A`, says on
// the console that the file is written, and pauses 300 ms.
void PRINT(double A);

// Writes the result file " CPU运算速度-测试结果.txt" in the current directory (GBK,
// CR LF), replacing any earlier one: the platform lines SYSMSG[1..HE +
// kLinesBesideProcessors], the average `A` and the score, bar and grade for it, as the
// console showed them.  Writes nothing on the console.  A file that cannot be written ends
// the program with the run-time error stop and the system's error number.
void WRITERESULT(double A);

}  // namespace quorvel
