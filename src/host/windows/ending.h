// How the program ends on Windows, however it ends.
//
// A console control event (Ctrl-C, Ctrl-Break, the console window closed, the user
// logging off, the system shutting down) ends the program as the system's own handler
// would, but first the end steps run: what each part of the host leaves that must not
// outlast the program (the command interpreter it waits for, an unfinished new file of
// a rewrite, the scratch folder, the window title) is put right.  The same steps run at
// the run-time error stop and at the normal end.
//
// The handler runs on a thread of its own while the program goes on: the steps run
// under the end lock, which the handler takes and keeps, so that every change the end
// steps put right is made whole before it or not at all, and nothing changes after.
#pragma once

#include "host/end_steps.h"

namespace windows {

using host::EndStep;  // the end steps, in the order they run
// Sets the function run for `step`: called with true at a console control event, false
// at the error stop and the normal end.  It runs under the end lock, and must do
// nothing the second time.
void AtEnd(EndStep step, void (*run)(bool event));
// Runs the end steps now (under the end lock); for the error stop and the normal end.
void RunEndSteps();
// Catches the console control events from now on; more calls change nothing.
void CatchConsoleEvents();

// Holds the end lock while it lives: no end step runs meanwhile.  Once a control event
// has come, it waits for good, until the program ends.
class EndLock {
 public:
  EndLock();
  ~EndLock();
  EndLock(const EndLock&) = delete;
  EndLock& operator=(const EndLock&) = delete;
};

}  // namespace windows
