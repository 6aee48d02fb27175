/*
 * Builds a folder where quorvel runs beside a shell wrapper that answers systeminfo with a fixed
 * GBK report and passes every other command line to the real quorvel-cmd. It also supplies the
 * environment settings for a preloaded stepped clock and checks that clock's proof file. Call
 * PlaceProgramsWithFixedReport before starting the program, and RanOnTheSteppedClock only after
 * the run has written its proof.
 */
#include "e2e/fixed_report.h"

#include <filesystem>

#include "host/encoding.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

std::string PlaceProgramsWithFixedReport(const std::string& folder, const std::string& built) {
  fs::create_directories(folder);
  fs::copy_file(BinaryDir() + "/" + built, folder + "/quorvel");
  // The real interpreter is kept under another name so the wrapper written below can take
  // quorvel-cmd's place and hand off to it.
  fs::copy_file(BinaryDir() + "/quorvel-cmd", folder + "/quorvel-cmd.real");
  // Its lines end with CR LF, as the interpreter writes them.
  std::string report;
  // The GBK conversion comes first, and each LF then gets a CR before it, so "a\nb" becomes
  // "a\r\nb".
  for (const char c :
       host::Utf8ToGbk(ReadBytes(std::string(QUORVEL_SCREENS_DIR) + "/systeminfo_report.txt"))) {
    if (c == '\n') report += '\r';
    report += c;
  }
  WriteBytes(folder + "/report.txt", report);
  WriteBytes(folder + "/quorvel-cmd",
             "#!/bin/sh\n"
             "case \"$2\" in systeminfo*) exec cat \"${0%/*}/report.txt\" >test.txt ;; esac\n"
             "exec \"${0%/*}/quorvel-cmd.real\" \"$@\"\n");
  fs::permissions(folder + "/quorvel-cmd", fs::perms(0755));
  return folder + "/quorvel";
}

namespace {
constexpr char kStart[] = "1767268800";  // 2026-01-01 12:00:00 UTC
}  // namespace

std::string SteppedClockLibrary() {
  return QUORVEL_STEPPED_CLOCK_LIBRARY;
}

// The number after kStart is the step between readings.
std::vector<std::string> SteppedClock(const std::string& proof) {
  return {std::string("QUORVEL_STEPPED_CLOCK=") + kStart + " 0.75",
          "QUORVEL_STEPPED_CLOCK_PROOF=" + proof};
}

testing::AssertionResult RanOnTheSteppedClock(const std::string& proof) {
  const std::string lines = ReadBytes(proof);
  const std::string first = std::string("quorvel ") + kStart + ".000000000\n";
  // Prefixing both strings with "\n" matches only at a line start, so a line such as "xquorvel
  // 1767268800..." does not count.
  if (("\n" + lines).find("\n" + first) != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "quorvel's first clock reading was not the stepped clock's " << kStart
         << ".000000000: the clock library (" << SteppedClockLibrary()
         << ") was not loaded into it or did not answer, so its figures come from another "
            "clock.  The first readings of the processes of the run, from "
         << proof << ":\n"
         << lines;
}

}  // namespace testing_support
