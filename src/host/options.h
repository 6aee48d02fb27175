// The command line on this host: how it asks for help, and what the help says that
// differs from host to host.
#pragma once

#include <span>
#include <string_view>

namespace host {

// Whether `arg` asks for help: "--help" everywhere, "/?" on Windows too.
bool AsksForHelp(std::string_view arg);

// The help's lines that belong to this host, ASCII.
struct HostHelp {
  std::string_view usage;                   // the synopsis line
  std::span<const std::string_view> files;  // where the program keeps its files
  std::string_view more;                    // where to read on
};
const HostHelp& HelpOfThisHost();

// Writes `lines` to standard output, each ended by a line end, as an answer to an option:
// 0, or 1 when they did not all go out.
int AnswerOnStandardOutput(std::span<const std::string_view> lines);

}  // namespace host
