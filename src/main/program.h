#pragma once

namespace quorvel {

// The program's main procedure (its level in the error report is "main"): the menu
// loop, START, the chosen action, a cleared screen, again until the choice is 2; then
// the farewell.  Returns the exit status, 0.
int RunProgram();

// The start sequence, run every time the menu is to be shown: title and banner, the
// core count, the system-information lines, and the menu, which sets CHOICE.
void START();

// The menu of START: shows the three items and reads CHOICE.
void MENU();

}  // namespace quorvel
