// The command line, read the GNU way (getopt_long): long options as --opt=value or
// --opt value, each abbreviated as far as it stays unambiguous, and "--" ending them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/unattended.h"

namespace quorvel {

// What the command line asks for.
enum class Action { kMenu, kHelp, kVersion, kRun, kCompare, kWrong };

struct CommandLine {
  Action action = Action::kMenu;
  RunOptions run;                    // for kRun
  std::vector<std::string> compare;  // for kCompare: BASE, then every NEW
  std::string wrong;                 // for kWrong: what was wrong, for UsageError
};

// Reads `args` (the arguments after the program's name).  The first --help or --version
// (or the host's own spelling of help) is answered whatever follows it; a wrong option
// before it is wrong.  Any other argument than an option is wrong, but for the result
// files of --compare.  Options of a run without --run are wrong, as is --compare with
// any other option.
CommandLine ReadCommandLine(std::span<const std::string_view> args);

// Acts on the command line: the help or the version on standard output, a usage error,
// an unattended run or a comparison, and gives the exit status; nullopt with no
// argument at all, where the program shows its menu.
std::optional<int> AnswerCommandLine(std::span<const std::string_view> args);

}  // namespace quorvel
