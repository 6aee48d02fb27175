// The run-time error stop: the one way the program ends on a failure.
//
//   Runtime error 106 at $0040A3C0
//     $0040A3C0
//     $00401F20
//     $00401010
//   (empty line)
//
// goes to standard output, each line ended by CR LF, and the exit status is the code
// (one of host/codes.h).
// The location of the procedure that failed stands in the first line and again in the
// second, then comes one line per calling level above it.  Locations are
// fixed per procedure (see Frame), so a report reads the same on every run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/codes.h"

namespace rt {

// Ends the program with the run-time error stop.
[[noreturn]] void RunError(int code);

// From now on, memory that runs out ends the program with the run-time error stop
// kHeapOverflow, reported from where it ran out.  Each program's main calls it first.
void StopWhenMemoryRunsOut();

// Marks a calling level for the report while it is alive.  `name` is the procedure's
// name; its location is derived from it.
class Frame {
 public:
  explicit Frame(std::string_view name) noexcept;
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

// The report lines RunError would write now for `code` (no line ends).
std::vector<std::string> RunErrorReport(int code);

}  // namespace rt
