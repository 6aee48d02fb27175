// Reading one command line the way the Windows command interpreter does, without
// running anything: the "@" that keeps it from being echoed, the output redirection,
// the command's name and the text after it.  No I/O here, so any bytes are safe input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cmd {

struct Redirect {
  enum class Mode { kNone, kTruncate, kAppend };
  Mode mode = Mode::kNone;
  std::string target;  // the file name, quotes removed
};

struct BatchLine {
  bool quiet = false;    // began with "@": not echoed
  bool comment = false;  // a label (":name") or "rem": does nothing
  std::string name;      // the command's name as written; empty for an empty line
  char separator = 0;    // the byte that ended the name (0 at the end of the line)
  std::string text;      // everything after the name and the one separator behind it
  Redirect redirect;
};

// Splits `line` into its parts.  Outside double quotes "^" takes the next byte
// literally and ">" or ">>" starts a redirection whose target runs to the next blank;
// the redirection is taken out of the line and everything else stays, blanks included,
// so "echo @ >>f" has the text "@ ".  When several redirections are given, the last one
// counts.
BatchLine ParseBatchLine(std::string_view line);

// The blank-separated words of a command's text; double quotes group blanks into a
// word and are removed.
std::vector<std::string> SplitWords(std::string_view text);

// Right after "echo" these bytes start the text at once: "echo." writes an empty line
// where a bare "echo" reports whether echoing is on.
bool EchoSeparator(char c);

// Whether `a` and `b` are equal, ignoring the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);

}  // namespace quorvel::cmd
