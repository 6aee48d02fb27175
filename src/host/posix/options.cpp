/*
 * Gives the help of a POSIX host: the single argument that asks for it, and the usage, file and
 * further texts shown.
 */
#include "host/options.h"

#include <array>

#include "quorvel_texts.h"

namespace host {

bool AsksForHelp(std::string_view arg) {
  return arg == "--help";
}

const HostHelp& HelpOfThisHost() {
  static constexpr std::array files{txt::HELP_FILES_POSIX_1, txt::HELP_FILES_POSIX_2,
                                    txt::HELP_FILES_POSIX_3};
  // Static storage, so the returned reference stays valid for the program's life.
  static constexpr HostHelp help{txt::HELP_USAGE_POSIX, files, txt::HELP_MORE_POSIX};
  return help;
}

}  // namespace host
