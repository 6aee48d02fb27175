// The options quorvel answers instead of running: --help and --version (and the host's
// own spelling of help, see host/options.h).  Any other argument is ignored.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quorvel {

// Answers the first argument that asks for help or the version, on standard output, and
// gives the exit status; nullopt when none asks, and the program runs.  Touches no file
// and runs nothing.
std::optional<int> AnswerOptions(std::span<const std::string_view> args);

}  // namespace quorvel
