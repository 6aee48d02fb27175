#pragma once

namespace quorvel {

// Step 4 of START: captures the system-information lines at the first START of a run,
// and shows HE + kLinesBesideProcessors of them at every START.
void SYSINFO();

}  // namespace quorvel
