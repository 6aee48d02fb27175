// The signals a failed write would end the program with: SIGPIPE (the reader of a pipe or
// terminal went away) and SIGXFSZ (a file would grow over the size limit, `ulimit -f`).
// The program ignores both, so that such a write fails with an error number instead and
// the program reports it, with its files cleaned up as for a full disk.
#pragma once

#include <signal.h>

namespace posix {

// SIGPIPE and SIGXFSZ.
sigset_t WriteSignals();
// Ignores them from now on; called where the console or a file is opened for writing.
void IgnoreWriteSignals();

}  // namespace posix
