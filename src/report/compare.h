// --compare: result files side by side.
#pragma once

#include <span>
#include <string>

namespace report {

// Compares the result files `files` (files[0] is BASE, the rest NEW) and writes the table on
// standard output; a file that is not a result file is named on standard error.  Gives the
// exit status: 0, or 2 for a bad file.
int Compare(std::span<const std::string> files);

}  // namespace report
