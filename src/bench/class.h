#pragma once

namespace quorvel {

// Shows the score, its bar and the grade for the average time per core `A` (seconds),
// then asks whether to save them until the answer is "y" or "n"; on "y" PRINT writes
// the result file.  CLASS itself reads and writes no program-wide variable; PRINT reads
// HE and SYSMSG, and takes the average from `A` alone.
void CLASS(double A);

}  // namespace quorvel
