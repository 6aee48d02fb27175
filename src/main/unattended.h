// Tests without a person at the keyboard: --run and the options that go with it.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel {

struct RunOptions {
  // The core count of this run; none: the stored one.  `cores_auto`: the processors online.
  std::optional<std::uint16_t> cores;
  bool cores_auto = false;
  bool save = false;   // writes the result file after each test
  bool json = false;   // one result object per test on standard output
  bool quiet = false;  // nothing on the console
  std::uint16_t repeat = 1;
};

// The most tests one --repeat runs.
inline constexpr std::uint16_t kMostRepeats = 1000;

// Runs `options.repeat` tests one after the other, without the menu, the wizard, the title
// batch, the banner or the farewell: the system-information lines captured once, then for
// each test the ten timed runs and the score block on the console, the result file where
// asked, the result object on standard output where asked, and a line on standard error
// for a disturbed test; after two or more, the median score and the spread on the console.
// Gives the exit status: 0, or the usage status where no core count is stored and none was
// given.  A run-time error stop ends the program with its own code.
int RunUnattended(const RunOptions& options);

}  // namespace quorvel
