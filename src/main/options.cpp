#include "main/options.h"

#include <vector>

#include "host/options.h"
#include "quorvel_texts.h"

namespace quorvel {
namespace {

int AnswerHelp() {
  const host::HostHelp& host = host::HelpOfThisHost();
  std::vector<std::string_view> lines{
      host.usage,        "", txt::HELP_ABOUT_1, txt::HELP_ABOUT_2, txt::HELP_ABOUT_3,
      txt::HELP_ABOUT_4, ""};
  lines.insert(lines.end(), host.files.begin(), host.files.end());
  lines.insert(lines.end(), {"", txt::HELP_OPTION_HELP, txt::HELP_OPTION_VERSION, "", host.more});
  return host::AnswerOnStandardOutput(lines);
}

}  // namespace

std::optional<int> AnswerOptions(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (host::AsksForHelp(arg)) return AnswerHelp();
    if (arg == "--version") {
      const std::string_view line = txt::VERSION_LINE;
      return host::AnswerOnStandardOutput({&line, 1});
    }
  }
  return std::nullopt;
}

}  // namespace quorvel
