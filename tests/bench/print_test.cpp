#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/print.h"
#include "host/encoding.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/environment.h"
#include "support/program_scope.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Gbk;
using testing_support::ProgramScope;
using testing_support::ReadBytes;
using testing_support::Stopped;
using testing_support::WorkDir;

constexpr fs::perms kWriteBits =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
const fs::path kResultFile{u8" CPU运算速度-测试结果.txt"};

// The fixture `name`, the version put in.
std::string Fixture(const char* name) {
  return testing_support::WithVersion(ReadBytes(fs::path(QUORVEL_FIXTURE_DIR) / name));
}

const std::string kCpuLine =
    "                  [01]: Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz";

// One core, an empty slot among the platform lines, a graded score.
void SetUpOneCore() {
  quorvel::HE = 1;
  quorvel::SYSMSG[1] = Gbk("处理器:           安装了 1 个处理器。");
  quorvel::SYSMSG[2] = kCpuLine;
  quorvel::SYSMSG[3] = "";
  quorvel::SYSMSG[4] = Gbk("物理内存总量:     24,441 MB");
  quorvel::TIMECLASS = 1.37;
}

// Four cores, the last platform line an empty slot, a score above every grade.
void SetUpFourCores() {
  quorvel::HE = 4;
  quorvel::SYSMSG[1] = Gbk("处理器:           安装了 4 个处理器。");
  for (int i = 2; i <= 5; ++i) {
    quorvel::SYSMSG[i] = kCpuLine;
    std::string number = "0";
    number += std::to_string(i - 1);
    quorvel::SYSMSG[i].replace(quorvel::SYSMSG[i].find("01"), 2, number);
  }
  quorvel::SYSMSG[6] = Gbk("物理内存总量:     24,441 MB");
  quorvel::SYSMSG[7] = "";
  quorvel::TIMECLASS = 0.69;
}

class PrintTest : public testing::Test {
 protected:
  ProgramScope scope_;
  WorkDir cwd_;
};

TEST_F(PrintTest, OneCoreWithAGrade) {
  SetUpOneCore();
  quorvel::PRINT(1.37);
  EXPECT_EQ(ReadBytes(kResultFile), Fixture("result_he1_graded.txt"));
}

TEST_F(PrintTest, FourCoresWithoutAGrade) {
  SetUpFourCores();
  quorvel::PRINT(0.69);
  EXPECT_EQ(ReadBytes(kResultFile), Fixture("result_he4_ungraded.txt"));
}

TEST_F(PrintTest, SavingAgainLeavesOnlyTheNewResult) {
  SetUpFourCores();
  quorvel::PRINT(0.69);
  quorvel::ResetState();
  SetUpOneCore();
  quorvel::PRINT(1.37);
  EXPECT_EQ(ReadBytes(kResultFile), Fixture("result_he1_graded.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// What a save cut short by a kill left beside the result file goes at the next save;
// other files of similar names stay.
TEST_F(PrintTest, ASaveRemovesWhatKilledSavesLeft) {
  const fs::path left{u8". CPU运算速度-测试结果.txt.a0b1c2"};
  const fs::path mine{u8". CPU运算速度-测试结果.txt.mine"};
  std::ofstream(left, std::ios::binary) << "part";
  std::ofstream(mine, std::ios::binary) << "mine";
  SetUpOneCore();
  quorvel::PRINT(1.37);
  EXPECT_EQ(ReadBytes(kResultFile), Fixture("result_he1_graded.txt"));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(ReadBytes(mine), "mine");
}

TEST_F(PrintTest, ConsoleMessagesAndPauses) {
  SetUpOneCore();
  quorvel::PRINT(1.37);
  const std::string want = "<CLS>\r\n" + std::string(txt::SAVING) + "\r\n\r\n" +
                           std::string(txt::SAVED) + "\r\n\r\n" + std::string(txt::SAVED_NAME) +
                           "\r\n";
  EXPECT_EQ(scope_.host.output, want);
  EXPECT_EQ(scope_.host.sleeps, (std::vector<std::uint32_t>{685, 300}));
}

// A result file that cannot be written stops the program with the system's error number
// and leaves every file as it was.  (Windows lets anyone create files in a folder that
// carries the read-only attribute, so that row is for POSIX hosts.)
TEST_F(PrintTest, AnUnwritableResultFileStopsWith5) {
  enum Blocker { kFolder, kReadOnlyFile, kReadOnlyFolder };
  for (Blocker blocker : {kFolder, kReadOnlyFile, kReadOnlyFolder}) {
    SCOPED_TRACE(blocker);
    if (blocker == kReadOnlyFolder && testing_support::HostIsWindows()) continue;
    WorkDir inner;
    std::ofstream("neighbour.txt", std::ios::binary) << "keep";
    switch (blocker) {
      case kFolder:
        fs::create_directory(kResultFile);
        break;
      case kReadOnlyFile:
        std::ofstream(kResultFile, std::ios::binary) << "old result";
        fs::permissions(kResultFile, kWriteBits, fs::perm_options::remove);
        break;
      case kReadOnlyFolder:
        fs::permissions(".", kWriteBits, fs::perm_options::remove);
        break;
    }
    SetUpOneCore();
    try {
      quorvel::PRINT(1.37);
      ADD_FAILURE() << "PRINT wrote the file";
    } catch (const Stopped& s) {
      EXPECT_EQ(s.code, 5);
    }
    EXPECT_EQ(ReadBytes("neighbour.txt"), "keep");
    switch (blocker) {
      case kFolder:
        EXPECT_TRUE(fs::is_directory(kResultFile));
        break;
      case kReadOnlyFile:
        EXPECT_EQ(ReadBytes(kResultFile), "old result");
        break;
      case kReadOnlyFolder:
        EXPECT_FALSE(fs::exists(kResultFile));
        break;
    }
  }
}

}  // namespace
