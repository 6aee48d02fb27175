// quorvel-cmd's interpreter: runs command lines and batch files with Windows' rules
// for echoing and redirection, and hands each command to its own procedure.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cmd/batch_line.h"

namespace quorvel::cmd {

// Where a command's output goes: the console, or the file of a redirection.
class Output {
 public:
  virtual ~Output() = default;
  // Writes GBK bytes.
  virtual void Write(std::string_view gbk) = 0;
};

// The console of quorvel-cmd: the host's console (see host/host.h).  A console that
// takes no more ends the program with the run-time error stop.
Output& Console();
// Writes `message`, `detail` and CR LF to the console: the interpreter's complaints.
void Complain(std::string_view message, std::string_view detail = {});

class Interpreter {
 public:
  // Runs one command line; its exit status (kCommandNotFound for a command it does not know).
  int RunLine(std::string_view line);
  // Runs the batch file `name` (a program name, GBK) line by line; its last status.  A
  // file that cannot be opened or read whole runs no line, and gives 1.
  int RunBatch(std::string_view name);
  // call TEXT: runs the batch file TEXT names, or else TEXT as a command line.
  int Call(std::string_view text);

  // Whether the lines of batch files are shown before they run ("echo on").
  bool echo = true;

 private:
  int Run(const BatchLine& line);
  Output* out_ = &Console();
  int depth_ = 0;  // batch files being run, one inside the other
};

// quorvel-cmd itself: `args` are its arguments, without the program's name.  The
// words after "/c" are joined by single blanks and run as one command line.  Returns
// the exit status.
int Main(std::span<const std::string_view> args);

}  // namespace quorvel::cmd
