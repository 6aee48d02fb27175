// --compare: result files written by --json side by side, each against the first.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace report {

// Reads the result files (JSON Lines, one result object a line; the runs of all the
// objects in one file make one sample) and writes the table to standard output: a row per
// file, and for every file after the first, the change of its score against the first
// file's and the two-sided Mann-Whitney U test of its run times against the first file's,
// significant where p <= 0.05.  A file that cannot be read or holds something other than
// results: one line on standard error naming the file (and the line), no table, and 2.
// Otherwise 0.  files[0] is the base.
int Compare(std::span<const std::string> files);

// The same, writing the table to `out` and the error to `err`.
int Compare(std::span<const std::string> files, std::ostream& out, std::ostream& err);

}  // namespace report
