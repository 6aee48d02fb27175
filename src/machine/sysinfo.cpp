#include "machine/sysinfo.h"

#include "machine/command_lines.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "rt/textfile.h"
#include "state/state.h"

namespace quorvel {
namespace {

// Lines of the report before the processor line, and between the per-processor lines
// and the two memory lines.
constexpr int kLeadingLines = 15;
constexpr int kSkippedAfterProcessors = 7;

}  // namespace

// Copies lines of the system-information report into SYSMSG by their positions: line 16
// (the processor count), the HE lines after it (one per processor), then, 7 lines on,
// two more (physical memory).  Lines past the end of the report come out empty.
void CAPTURE() {
  rt::Frame frame{"CAPTURE"};
  Exec(kMakeReport);
  rt::TextIn report(InScratch(kReport));
  for (int i = 0; i < kLeadingLines; ++i) report.SkipLine();
  SYSMSG.Clear(std::size_t{HE} + kLinesBesideProcessors);
  SYS = report.ReadLine();
  SYSMSG[1] = SYS;
  for (std::int32_t J = 1; J <= HE; J = rt::Add(J, 1)) {
    SYS = report.ReadLine();
    SYSMSG[rt::Add(J, 1)] = SYS;
  }
  for (int i = 0; i < kSkippedAfterProcessors; ++i) report.SkipLine();
  SYS = report.ReadLine();
  SYSMSG[rt::Add<std::int32_t>(HE, kLinesBesideProcessors - 1)] = SYS;
  SYS = report.ReadLine();
  SYSMSG[rt::Add<std::int32_t>(HE, kLinesBesideProcessors)] = SYS;
  report.Close();
  Exec(kDeleteReport);
}

void SYSINFO() {
  rt::Frame frame{"SYSINFO"};
  // Counted up to its limit and no further, so that the capture happens once per run
  // however many times the menu is shown.
  if (SYSMSGNUM < kLargestCount) ++SYSMSGNUM;
  if (SYSMSGNUM == 1) CAPTURE();
  // A count that grew since the capture shows empty lines for the slots never filled.
  SYSMSG.Grow(std::size_t{HE} + kLinesBesideProcessors);
  for (std::int32_t K = 1; K <= HE + kLinesBesideProcessors; K = rt::Add(K, 1)) {
    rt::WriteLn(SYSMSG[K]);
  }
}

}  // namespace quorvel
