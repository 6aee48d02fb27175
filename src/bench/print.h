#pragma once

namespace quorvel {

// Writes the result file " CPU运算速度-测试结果.txt" in the current directory (GBK,
// CR LF), replacing any earlier one: the platform lines SYSMSG[1..HE +
// kLinesBesideProcessors], the average TIMECLASS, and the score, bar and grade for `A`,
// as CLASS showed them.  Then pauses half a second per second of `A`, says on the
// console that the file is written, and pauses 300 ms.  A file that cannot be written
// ends the program with the run-time error stop and the system's error number.
void PRINT(double A);

}  // namespace quorvel
