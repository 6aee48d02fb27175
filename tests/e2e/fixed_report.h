// The programs set up so that a run shows and saves the same figures on every machine:
// the system-information report is a fixed one (screens/systeminfo_report.txt), and the
// clock steps by 0.75 s at every reading (libfaketime), so that each test run takes 0.75 s.
#pragma once

#include <string>

namespace testing_support {

// Puts quorvel into `folder` with, beside it, a stand-in for quorvel-cmd that answers
// systeminfo with the fixed report and hands every other command line to the real
// quorvel-cmd.  Returns quorvel's path.
std::string PlaceProgramsWithFixedReport(const std::string& folder);

// The LD_PRELOAD entry and the FAKETIME setting for the stepped clock.
std::string SteppedClockLibrary();
std::string SteppedClock();

}  // namespace testing_support
