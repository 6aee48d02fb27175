#include "e2e/fixed_report.h"

#include <filesystem>

#include "host/encoding.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

std::string PlaceProgramsWithFixedReport(const std::string& folder) {
  const std::string built = BinaryDir();
  fs::create_directories(folder);
  fs::copy_file(built + "/quorvel", folder + "/quorvel");
  fs::copy_file(built + "/quorvel-cmd", folder + "/quorvel-cmd.real");
  // Its lines end with CR LF, as the interpreter writes them.
  std::string report;
  for (const char c :
       rt::Utf8ToGbk(ReadBytes(std::string(QUORVEL_SCREENS_DIR) + "/systeminfo_report.txt"))) {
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

std::string SteppedClockLibrary() {
  return QUORVEL_FAKETIME;
}

std::string SteppedClock() {
  return "@2026-01-01 12:00:00 i0.75";
}

}  // namespace testing_support
