#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/codes.h"
#include "host/encoding.h"
#include "machine/sysinfo.h"
#include "state/state.h"
#include "support/program_scope.h"
#include "support/work_dir.h"

namespace {

using testing_support::ProgramScope;
using testing_support::ReadBytes;
using testing_support::WorkDir;
using testing_support::WriteBytes;

// A report whose line i reads "L<i>", `lines` lines long.
std::string Report(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text.append("L").append(std::to_string(i)).append("\r\n");
  return text;
}

class CaptureTest : public testing::Test {
 protected:
  // Runs the step with the report `report`; returns the lines it showed.
  std::vector<std::string> Show(std::uint16_t he, const std::string& report) {
    quorvel::HE = he;
    scope_.host.output.clear();
    scope_.host.on_run = [&](std::string_view, std::string_view args) {
      if (args == "/c systeminfo >test.txt") WriteBytes(drive_.Path("test.txt"), report);
      if (args == "/c del /q test.txt") std::remove(drive_.Path("test.txt").c_str());
    };
    quorvel::SYSINFO();
    return Shown();
  }
  // The lines shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    const std::string& out = scope_.host.output;
    for (std::size_t at = 0; at < out.size();) {
      const auto end = out.find("\r\n", at);
      lines.push_back(out.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  using Lines = std::vector<std::string>;
  WorkDir drive_;
  ProgramScope scope_;
};

TEST_F(CaptureTest, PicksLinesByPosition) {
  struct Case {
    std::uint16_t he;
    int report_lines;
    Lines shown;
  };
  const Case cases[] = {
      {0, 40, {"L16", "L24", "L25"}},
      {1, 40, {"L16", "L17", "L25", "L26"}},
      {9, 40, {"L16", "L17", "L18", "L19", "L20", "L21", "L22", "L23", "L24", "L25", "L33", "L34"}},
      {16,
       60,
       {"L16", "L17", "L18", "L19", "L20", "L21", "L22", "L23", "L24", "L25", "L26", "L27", "L28",
        "L29", "L30", "L31", "L32", "L40", "L41"}},
      {4, 15, Lines(7, "")},  // shorter than 16 lines
      {4, 30, {"L16", "L17", "L18", "L19", "L20", "L28", "L29"}},
      {4, 28, {"L16", "L17", "L18", "L19", "L20", "L28", ""}},  // past the end: empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.he);
    quorvel::ResetState();
    EXPECT_EQ(Show(c.he, Report(c.report_lines)), c.shown);
    EXPECT_EQ(ReadBytes(drive_.Path("test.txt")), "<absent>");
  }
}

TEST_F(CaptureTest, CapturesOnceAndShowsWithTheCountOfEachStart) {
  EXPECT_EQ(Show(2, Report(40)), (Lines{"L16", "L17", "L18", "L26", "L27"}));
  EXPECT_EQ(Show(4, Report(40)), (Lines{"L16", "L17", "L18", "L26", "L27", "", ""}));
  EXPECT_EQ(Show(1, "other\r\n"), (Lines{"L16", "L17", "L18", "L26"}));
  EXPECT_EQ(scope_.host.runs.size(), 2u);  // the report and its deletion, once
}

TEST_F(CaptureTest, KeepsLongLinesTo255BytesAndCapturesOncePerRunAtTheCountersLimit) {
  const std::string long_line(300, 'x');
  std::string report = Report(15) + long_line + "\r\n" + Report(20);
  EXPECT_EQ(Show(0, report)[0], std::string(255, 'x'));
  quorvel::SYSMSGNUM = 65534;
  for (int i = 0; i < 3; ++i) Show(0, "");
  EXPECT_EQ(quorvel::SYSMSGNUM, 65535);
  EXPECT_EQ(scope_.host.runs.size(), 2u);  // no new capture at the 65536th start
}

// The positions the capture reads and the layout quorvel-cmd writes agree: from the
// report the real quorvel-cmd makes of this machine, with the count of its processors
// declared, the capture takes the processor lines and the two physical-memory lines.
TEST_F(CaptureTest, TakesTheProcessorAndMemoryLinesOfQuorvelCmdsReport) {
  scope_.host.UseRealInterpreter();
  // A first run learns the machine's count from the line that says it.
  quorvel::HE = 0;
  quorvel::SYSINFO();
  const std::string count_line = testing_support::Gbk("处理器:           安装了 ");
  const std::string head = Shown().at(0);
  ASSERT_TRUE(head.starts_with(count_line)) << host::GbkToUtf8(head);
  const int processors = std::stoi(head.substr(count_line.size()));
  ASSERT_GT(processors, 0);

  quorvel::ResetState();
  quorvel::HE = static_cast<std::uint16_t>(processors);
  scope_.host.output.clear();
  quorvel::SYSINFO();
  const Lines shown = Shown();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(processors) + 3);
  EXPECT_EQ(shown[0], head);
  for (int k = 1; k <= processors; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "[%02d]: ", k);
    EXPECT_TRUE(shown[k].starts_with(std::string(18, ' ') + number)) << host::GbkToUtf8(shown[k]);
  }
  EXPECT_TRUE(shown[processors + 1].starts_with(testing_support::Gbk("物理内存总量:     ")))
      << host::GbkToUtf8(shown[processors + 1]);
  EXPECT_TRUE(shown[processors + 2].starts_with(testing_support::Gbk("可用的物理内存:   ")))
      << host::GbkToUtf8(shown[processors + 2]);
  EXPECT_EQ(ReadBytes(drive_.Path("test.txt")), "<absent>");
}

GTEST_TEST(Capture, MissingReportStopsWithCode2) {
  WorkDir drive;
  ProgramScope scope;
  quorvel::HE = 1;
  try {
    quorvel::SYSINFO();
    FAIL();
  } catch (const testing_support::Stopped& s) {
    EXPECT_EQ(s.code, host::kFileNotFound);
  }
}

}  // namespace
