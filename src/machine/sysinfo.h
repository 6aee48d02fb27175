#pragma once

namespace quorvel {

// Step 4 of START: captures the system-information lines at the first START of a run,
// and shows HE + kLinesBesideProcessors of them at every START.
void SYSINFO();

// Captures the system-information lines into SYSMSG, HE + kLinesBesideProcessors of them,
// from the report the command interpreter makes, without showing them.
void CAPTURE();

}  // namespace quorvel
