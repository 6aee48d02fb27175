// Runs a program in a pseudo-terminal of its own, as a person at a terminal would:
// what it shows on its terminal is read back, keys are typed into it, and its standard
// output (where only a run-time error report may go) is kept apart.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/fd.h"

namespace testing_support {

struct PtyOptions {
  std::string program;
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};  // "NAME=value" set on top of the test's environment
  std::string cwd = {};               // empty: the test's own
  bool close_stdin = false;           // start it with no standard input open at all
  bool nonblocking_stdin = false;     // start it with reads of the terminal not waiting
  unsigned short rows = 25;
  unsigned short cols = 80;
  // Starts the terminal raw for output (a line end stays CR LF) and for the keys (CR stays
  // CR), but still in line mode with echo.  A program that takes the terminal into raw mode
  // for its own reads (Wine's console does so at the first read, and drops the keys that
  // were typed before) clears line mode; WaitForRawInput sees it.
  bool raw = false;
};

// What PtyProcess::Wait gives for a program that did not exit: negative, so never an
// exit status, and a time-out never reads as a kill.
constexpr int KilledBy(int signal) {
  return -signal;
}
inline constexpr int kTimedOut = -1000;  // below every signal's number

class PtyProcess {
 public:
  explicit PtyProcess(const PtyOptions& options);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types `keys` at the terminal.
  void Type(std::string_view keys);
  // Reads the terminal until `text` has appeared after the read position, which then moves past
  // it.  False when the time runs out or the program ends first.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout);
  // Reads the terminal until nothing more has come for `quiet`: a terminal drawn by another
  // program (Wine's console) may still place the cursor after the text waited for.  False
  // when that takes longer than `timeout` or the program ends first.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
  // Waits until the program has taken the terminal out of line mode, reading what it
  // shows meanwhile.  False when the time runs out or the program ends first.
  bool WaitForRawInput(std::chrono::milliseconds timeout);
  // Waits for the program to end: its exit status (0 to 255), KilledBy(signal) when a
  // signal ended it, or kTimedOut when it was still running when the time ran out.
  int Wait(std::chrono::milliseconds timeout);

  // The program's process ID, for signals of the test's own.
  pid_t pid() const { return pid_; }
  // Everything the terminal received so far.
  const std::string& terminal() const { return terminal_; }
  // What the program wrote to standard output (read in full once it has ended).
  const std::string& standard_output() const { return stdout_; }

 private:
  bool Pump(std::chrono::milliseconds timeout);  // reads what is there; false at end
  pid_t pid_ = -1;
  posix::Fd master_;
  posix::Fd stdout_pipe_;
  std::string terminal_;
  std::size_t seen_ = 0;
  std::string stdout_;
  int status_ = -1;
  bool ended_ = false;
};

// The folder the built programs are in.
std::string BinaryDir();
// A new empty folder under the test's temporary folder.
std::string MakeTempDir();

}  // namespace testing_support
