// quorvel-cmd: the stand-in for the Windows command interpreter on POSIX hosts.
//   quorvel-cmd /c COMMAND LINE
//   quorvel-cmd --help | --version
#include <array>
#include <string_view>
#include <vector>

#include "cmd/interpreter.h"
#include "host/options.h"
#include "quorvel_texts.h"
#include "rt/runerror.h"

int main(int argc, char** argv) {
  rt::StopWhenMemoryRunsOut();
  // The program's name is skipped only when argc is positive; with argc 0 the range is empty
  // rather than starting past argv's end.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Only the first argument is checked, so "--help" written after other arguments reaches Main
  // instead.
  if (!args.empty() && args.front() == "--help") {
    static constexpr std::array help{
        txt::CMD_HELP_1,          txt::CMD_HELP_2,    txt::CMD_HELP_3,
        txt::CMD_HELP_4,          std::string_view{}, txt::HELP_OPTION_HELP,
        txt::HELP_OPTION_VERSION, std::string_view{}, txt::CMD_HELP_MORE};
    return host::AnswerOnStandardOutput(help);
  }
  if (!args.empty() && args.front() == "--version") {
    const std::string_view line = txt::CMD_VERSION_LINE;
    // The one line goes out as a span of length one built from its address.
    return host::AnswerOnStandardOutput({&line, 1});
  }
  // Every other argument list, even an empty one, goes to the interpreter; without a "/c" it
  // prints the usage and returns 1.
  return quorvel::cmd::Main(args);
}
