/*
 * Tests quorvel::STARTSCREEN against a fake host inside a temporary working directory. The program
 * must write set.bat with the window title, run it through cmd.exe, delete it, and only then write
 * the banner in GBK with CR LF line ends. The on_run hook captures the batch file and the screen
 * at the moment each command runs, which is how the order is checked. The expected texts get the
 * version from WithVersion and are converted with Gbk before comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quorvel_texts.h"
#include "screens/banner.h"
#include "support/program_scope.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

using testing_support::Gbk;
using testing_support::ProgramScope;
using testing_support::Stopped;
using testing_support::WithVersion;
using testing_support::WorkDir;

// The banner box as a person must see it, once the version is put in.
const char* const kBanner[] = {
    "       ************************************************************",
    "       *                                                          *",
    "       *                       Quorvel                            *",
    "       *                                                          *",
    "       *    说明:本程序通过CPU运算1000位不同符号所有的组合方案数  *",
    "       *         所需的时间来测试您的CPU的运算速度,请确保您在运   *",
    "       *         行本程序前CPU的占用率低于10%及足够的内存，所需   *",
    "       *         总时间越少能定量地说明您的CPU运算速度越快!       *",
    "       *                                                          *",
    "       *               制作：BY QUIRN      版本：v@QUORVEL_VERSION@             *",
    "       *                                                          *",
    "       ************************************************************",
};

// The title batch exactly as the program must write it, with CR LF line ends and the version
// filled in twice.
const std::string kTitleBatch = WithVersion(
    "@echo off\r\n"
    "title Quorvel -- quorvel v@QUORVEL_VERSION@   制作：BY QUIRN    版本：v@QUORVEL_VERSION@   "
    "QQ:271828\r\n");

class StartScreenTest : public testing::Test {
 protected:
  WorkDir dir_;
  ProgramScope scope_;
};

TEST_F(StartScreenTest, RunsTheTitleBatchThenWritesTheBanner) {
  std::string batch_when_run;
  // Starting at "(not run)" makes a missing "call set.bat" run fail the empty-screen check below,
  // instead of matching "".
  std::string screen_when_run = "(not run)";
  // The hook runs inside the recorded command run, before the "del" command, so set.bat still
  // exists there and can be read as it was run.
  scope_.host.on_run = [&](std::string_view, std::string_view arguments) {
    if (arguments == "/c call set.bat") {
      batch_when_run = dir_.Read("set.bat");
      screen_when_run = scope_.host.output;
    }
  };

  quorvel::STARTSCREEN();

  EXPECT_EQ(batch_when_run, Gbk(kTitleBatch));
  EXPECT_EQ(screen_when_run, "");  // nothing is shown before the title is set
  EXPECT_EQ(scope_.host.runs,
            (std::vector<std::string>{"c:\\windows\\system32\\cmd.exe|/c call set.bat",
                                      "c:\\windows\\system32\\cmd.exe|/c del /q set.bat"}));
  std::string want;
  // Each banner line is built as GBK followed by CR LF, the same bytes the program must write.
  for (const char* line : kBanner) want += Gbk(WithVersion(line)) + "\r\n";
  EXPECT_EQ(scope_.host.output, want);

  // Every line is 67 bytes (and so 67 columns) with its closing star in column 67.
  std::size_t lines = 0;
  // at starts each line and end finds its CR LF. For example, the first line spans bytes 0..66 and
  // the next starts at 69. In GBK each Chinese character takes 2 bytes and 2 columns, so a byte
  // count equals a column count.
  for (std::size_t at = 0, end; (end = scope_.host.output.find("\r\n", at)) != std::string::npos;
       at = end + 2, ++lines) {
    const std::string line = scope_.host.output.substr(at, end - at);
    EXPECT_EQ(line.size(), 67u) << lines;
    EXPECT_EQ(line.back(), '*') << lines;
  }
  EXPECT_EQ(lines, 12u);
}

TEST_F(StartScreenTest, AnOldTitleBatchIsOverwritten) {
  // The 500 old bytes are more than the new batch, so an exact match shows the file was truncated,
  // not written over in place.
  dir_.Put("set.bat", std::string(500, 'x'));
  std::string batch_when_run;
  scope_.host.on_run = [&](std::string_view, std::string_view arguments) {
    if (arguments == "/c call set.bat") batch_when_run = dir_.Read("set.bat");
  };
  quorvel::STARTSCREEN();
  EXPECT_EQ(batch_when_run, Gbk(kTitleBatch));
}

TEST_F(StartScreenTest, ATitleBatchThatCannotBeCreatedStopsBeforeTheBanner) {
  // A folder named set.bat makes creating the batch file fail, which must stop with code 5 before
  // any output or command run.
  std::filesystem::create_directory(dir_.path() / "set.bat");
  try {
    quorvel::STARTSCREEN();
    FAIL() << "no stop";
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, 5);
  }
  EXPECT_EQ(scope_.host.output, "");
  EXPECT_TRUE(scope_.host.runs.empty());
}

}  // namespace
