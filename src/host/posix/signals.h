// The signals that concern the program's end.
//
// The signals a failed write would end the program with: SIGPIPE (the reader of a pipe
// or terminal went away) and SIGXFSZ (a file would grow over the size limit,
// `ulimit -f`).  The program ignores both, so that such a write fails with an error
// number instead and the program reports it, with its files cleaned up as for a full
// disk.
//
// The signals that ask the program to end: SIGINT (Ctrl-C), SIGTERM and SIGHUP (the
// terminal went away).  The program ends at once, as by the system's own action, but
// first runs its end steps: what each part of the host leaves that must not outlast the
// program (the interpreter it waits for, an unfinished new file of a rewrite, the
// scratch folder, the window title) is put right.  The same steps run at the run-time
// error stop and at the normal end, so that every end leaves the same.
#pragma once

#include <signal.h>

#include "host/end_steps.h"

namespace posix {

// SIGPIPE and SIGXFSZ.
sigset_t WriteSignals();
// Ignores them from now on; called where the console or a file is opened for writing.
void IgnoreWriteSignals();

// SIGINT, SIGTERM and SIGHUP.
sigset_t EndSignals();

using host::EndStep;  // the end steps, in the order they run
// Sets the function run for `step`: called with the signal that ends the program, or 0
// at the error stop and the normal end.  It may run in a signal handler, at any moment
// the program is not blocking the end signals: it may use async-signal-safe calls only,
// and must do nothing the second time.
void AtEnd(EndStep step, void (*run)(int signal));
// Runs the end steps now, with the end signals held back; for the error stop and the
// normal end.
void RunEndSteps();
// Catches the end signals from now on: the handler runs the end steps, then ends the
// program by the signal it caught, with the system's own action.  A signal that the
// program was started with ignored (nohup, a background job) stays ignored.  Called
// once anything is made that an end step puts right; more calls change nothing.
void CatchEndSignals();

// Holds the end signals back while it lives, so that an end step never sees a change
// half made; one that arrives meanwhile is handled when it ends.
class HoldEndSignals {
 public:
  HoldEndSignals();
  ~HoldEndSignals();
  HoldEndSignals(const HoldEndSignals&) = delete;
  HoldEndSignals& operator=(const HoldEndSignals&) = delete;
  // The signals held back before.
  const sigset_t& previous() const { return old_; }

 private:
  sigset_t old_;
};

}  // namespace posix
