/*
 * Picks out a help request among the command-line arguments, and gives the Windows help texts
 * shown for it.
 */
#include "host/options.h"

#include <array>

#include "quorvel_texts.h"

namespace host {

bool AsksForHelp(std::string_view arg) {
  // Either form asks for help.
  return arg == "--help" || arg == "/?";
}

const HostHelp& HelpOfThisHost() {
  static constexpr std::array files{txt::HELP_FILES_WINDOWS_1, txt::HELP_FILES_WINDOWS_2};
  static constexpr HostHelp help{txt::HELP_USAGE_WINDOWS, files, txt::HELP_MORE_WINDOWS};
  return help;
}

}  // namespace host
