// The programs set up so that the figures a run shows and saves hang neither on the
// machine nor on how long its test runs really take: the system-information report is a
// fixed one (screens/systeminfo_report.txt), and the clock steps by 0.75 s at every
// reading (clock_shim.cpp, preloaded), so that each test run takes 0.75 s.  That holds
// only where quorvel reads that clock: a test checks it with RanOnTheSteppedClock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// Puts quorvel into `folder` with, beside it, a stand-in for quorvel-cmd that answers
// systeminfo with the fixed report and hands every other command line to the real
// quorvel-cmd.  `built` names the program put there as quorvel: the built quorvel, or
// quorvel-quick where the workload does not matter.  Returns quorvel's path.
std::string PlaceProgramsWithFixedReport(const std::string& folder,
                                         const std::string& built = "quorvel");

// The LD_PRELOAD entry for the stepped clock, and the settings that start it at
// 2026-01-01 12:00:00 UTC with a step of 0.75 s, its proof going to the file `proof`.
std::string SteppedClockLibrary();
std::vector<std::string> SteppedClock(const std::string& proof);

// Whether the stepped clock's `proof` shows that it gave quorvel its first clock reading,
// at the set time; otherwise a failure that says the run's figures came from another
// clock.
testing::AssertionResult RanOnTheSteppedClock(const std::string& proof);

}  // namespace testing_support
