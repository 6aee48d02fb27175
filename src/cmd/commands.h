// The commands quorvel-cmd knows.  Each takes the text after its name (see
// batch_line.h), writes its output to `out`, its complaints to the console, and
// returns its exit status.
#pragma once

#include <string_view>

#include "cmd/interpreter.h"

namespace quorvel::cmd {

// echo TEXT writes TEXT and CR LF; "echo on" and "echo off" switch the echo of batch
// lines; a bare "echo" says which it is.  `separator` is the byte that followed the
// name ("echo." writes an empty line).
int Echo(Output& out, bool& echo, char separator, std::string_view text);
// title TEXT sets the terminal's window title.
int Title(std::string_view text);
// del [/q] [/f] FILE... removes files; a missing one is reported and the rest go on.
// Hidden and system files are passed over; a read-only file is removed only with /f.
int Del(std::string_view text);
// attrib [+s|-s|+h|-h]... [FILE] sets and clears the system and hidden attributes in
// one call, or lists them when no flag is given; without FILE, the files of the
// current folder are listed.
int Attrib(Output& out, std::string_view text);
// systeminfo writes the system-information report (see report.h).
int SystemInfo(Output& out);
// Any other name: the interpreter's message for a command it cannot find.
int Unknown(std::string_view name);

}  // namespace quorvel::cmd
