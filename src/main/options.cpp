/*
 * Builds the help text from the host's usage line, the shared texts, and the host's own file lines
 * and closing line, then writes it through host::AnswerOnStandardOutput. The version answer writes
 * its single line the same way.
 */
#include "main/options.h"

#include <string_view>
#include <vector>

#include "host/options.h"
#include "quorvel_texts.h"

namespace quorvel {

int AnswerHelp() {
  const host::HostHelp& host = host::HelpOfThisHost();
  std::vector<std::string_view> lines{host.usage,
                                      txt::HELP_USAGE_RUN,
                                      txt::HELP_USAGE_COMPARE,
                                      "",
                                      txt::HELP_ABOUT_1,
                                      txt::HELP_ABOUT_2,
                                      txt::HELP_ABOUT_3,
                                      txt::HELP_ABOUT_4,
                                      txt::HELP_ABOUT_5,
                                      ""};
  // The host's file lines go between the description and the option list, so the length of the
  // help depends on the host.
  lines.insert(lines.end(), host.files.begin(), host.files.end());
  lines.insert(lines.end(),
               {"", txt::HELP_OPTION_RUN, txt::HELP_OPTION_CORES_1, txt::HELP_OPTION_CORES_2,
                txt::HELP_OPTION_CORES_3, txt::HELP_OPTION_SAVE, txt::HELP_OPTION_JSON,
                txt::HELP_OPTION_QUIET, txt::HELP_OPTION_REPEAT, txt::HELP_OPTION_COMPARE_1,
                txt::HELP_OPTION_COMPARE_2, txt::HELP_OPTION_HELP, txt::HELP_OPTION_VERSION, "",
                txt::HELP_STATUS_1, txt::HELP_STATUS_2, "", host.more});
  return host::AnswerOnStandardOutput(lines);
}

int AnswerVersion() {
  const std::string_view line = txt::VERSION_LINE;
  // Passes a span of one over the local view, which stays alive until the call returns.
  return host::AnswerOnStandardOutput({&line, 1});
}

}  // namespace quorvel
