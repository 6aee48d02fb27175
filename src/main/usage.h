// A command line the program cannot take: what was wrong, on standard error.
#pragma once

#include <string_view>

namespace quorvel {

// The exit status of a wrong command line.
inline constexpr int kUsageStatus = 2;

// Writes "quorvel: " and `what` as one line on standard error, then the line that points
// to --help; gives kUsageStatus.
int UsageError(std::string_view what);

}  // namespace quorvel
