// --run over the in-memory host: its clock scripted run by run, the workload taking no
// time, the system-information report made by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "bench/test.h"
#include "host/encoding.h"
#include "host/processors.h"
#include "machine/sysinfo.h"
#include "main/unattended.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/environment.h"
#include "support/program_scope.h"
#include "support/work_dir.h"

namespace {

using json = nlohmann::ordered_json;
using testing_support::Gbk;
using testing_support::ProgramScope;
using testing_support::ReadBytes;
using testing_support::WorkDir;
using testing_support::WriteBytes;

namespace fs = std::filesystem;
const fs::path kResultFile{u8" CPU运算速度-测试结果.txt"};

const std::string kCpuLine =
    "                  [01]: Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz";

// A system-information report as the interpreter makes it: line 16 the processor count,
// then one line per processor, and the memory lines 7 further on.
std::string Report() {
  std::vector<std::string> lines(30);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = std::to_string(i + 1);
    lines[i].insert(0, 1, 'L');  // not "L" + ...: GCC 12's -Wrestrict misreads it at -O3
  }
  lines[15] = Gbk("处理器:           安装了 2 个处理器。");
  lines[16] = kCpuLine;
  lines[17] = "                  [02]: Intel64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz";
  lines[25] = Gbk("物理内存总量:     24,441 MB");
  lines[26] = Gbk("可用的物理内存:   20,001 MB");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct TimedRun {
  int hundredths;     // what the time of day tells
  bool jump = false;  // the time of day jumped an hour on during it; the steady clock did not
};

std::vector<TimedRun> Runs(std::initializer_list<int> hundredths) {
  std::vector<TimedRun> runs;
  for (const int h : hundredths) runs.push_back({h});
  return runs;
}

class Unattended : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = quorvel::Workload;
    quorvel::Workload = [] {};
    scope_.host.on_run = [this](std::string_view, std::string_view args) {
      if (args == "/c systeminfo >test.txt") WriteBytes(drive_.Path("test.txt"), Report());
      if (args == "/c del /q test.txt") std::remove(drive_.Path("test.txt").c_str());
    };
  }
  void TearDown() override { quorvel::Workload = saved_; }

  // Scripts the clocks for one test of ten runs, each starting at 10:00:00.00.
  void Script(const std::vector<TimedRun>& runs) {
    ASSERT_EQ(runs.size(), 10u);
    std::int64_t steady = 0;
    for (const TimedRun& run : runs) {
      const int h = run.hundredths;
      scope_.host.clock.push_back({10, 0, 0, 0});
      scope_.host.clock.push_back({static_cast<std::uint16_t>(run.jump ? 11 : 10), 0,
                                   static_cast<std::uint16_t>(h / 100),
                                   static_cast<std::uint16_t>(h % 100)});
      scope_.host.steady.push_back(steady);
      steady += h * 10;
      scope_.host.steady.push_back(steady);
    }
  }

  struct Outcome {
    int status;
    std::string out;  // standard output
    std::string err;  // standard error
  };
  Outcome RunWith(const quorvel::RunOptions& options) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = quorvel::RunUnattended(options);
    std::string out = testing::internal::GetCapturedStdout();
    KeepSample(out);
    return {status, std::move(out), testing::internal::GetCapturedStderr()};
  }

  // Where QUORVEL_RESULT_SAMPLE names a file, every object written goes there too, for the
  // result schema's validator (tests/CMakeLists.txt): the first run of the process begins it.
  static void KeepSample(const std::string& out) {
    static bool begun = false;
    const char* sample = std::getenv("QUORVEL_RESULT_SAMPLE");
    if (sample == nullptr || *sample == '\0') return;
    std::ofstream(sample, begun ? std::ios::binary | std::ios::app : std::ios::binary) << out;
    begun = true;
  }

  // The objects of the JSON lines, their keys in the order written.
  static std::vector<json> Objects(const std::string& out) {
    std::vector<json> objects;
    for (std::size_t at = 0; at < out.size();) {
      const auto end = out.find('\n', at);
      EXPECT_NE(end, std::string::npos) << "a JSON line without its line end";
      objects.push_back(json::parse(out.substr(at, end - at)));
      at = end + 1;
    }
    return objects;
  }

  WorkDir drive_;
  ProgramScope scope_;
  void (*saved_)() = nullptr;
};

const std::vector<TimedRun> kSteadyRuns = Runs({146, 147, 146, 148, 146, 147, 146, 146, 147, 146});

// The result file of --run --save is the one the answer "y" writes, byte for byte, and no
// screen is cleared and no pause taken on the way.
TEST_F(Unattended, SaveWritesTheFileThatTheAnswerYWrites) {
  quorvel::HE = 2;
  quorvel::CAPTURE();
  Script(kSteadyRuns);
  scope_.host.input = {"y", ""};
  quorvel::TEST();
  const std::string answered = ReadBytes(kResultFile);
  ASSERT_NE(answered, "<absent>");
  fs::remove(kResultFile);

  quorvel::ResetState();
  scope_.host.output.clear();
  scope_.host.sleeps.clear();
  Script(kSteadyRuns);
  const Outcome outcome = RunWith({.cores = 2, .save = true});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(ReadBytes(kResultFile), answered);
  EXPECT_EQ(scope_.host.output.find("<CLS>"), std::string::npos);
  EXPECT_EQ(scope_.host.sleeps, std::vector<std::uint32_t>{});
  EXPECT_EQ(scope_.host.input, std::deque<std::string>{});  // nothing was read
  EXPECT_EQ(outcome.out, "");                               // no --json: nothing on standard output
}

// The result object tells what the console showed, in the fixed order of its keys.
TEST_F(Unattended, TheResultObjectAgreesWithTheConsole) {
  Script(kSteadyRuns);
  const Outcome outcome = RunWith({.cores = 2, .json = true});
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::vector<json> objects = Objects(outcome.out);
  ASSERT_EQ(objects.size(), 1u);
  const json& r = objects.front();

  std::vector<std::string> keys;
  for (const auto& item : r.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "started", "cores", "runs", "average",
                                            "score", "bar", "grade", "stats", "disturbed",
                                            "machine", "system", "result_file"}));

  // The console: the average, the score line with its bar, the grade.
  const std::string screen = scope_.host.Screen();
  char average[16];
  std::snprintf(average, sizeof average, "%.2f", r["average"].get<double>());
  EXPECT_NE(screen.find("  您的CPU平均用时为：  " + std::string(average) + "秒\r\n"),
            std::string::npos)
      << screen;
  char score[32];
  std::snprintf(score, sizeof score, "%.3f", r["score"].get<double>());
  const std::string bar = r["bar"];
  EXPECT_NE(screen.find("  您的CPU的得分为:" + bar + " " + score + "分\r\n"), std::string::npos)
      << screen;
  ASSERT_TRUE(r["grade"].is_number());
  EXPECT_NE(
      screen.find("  您的计算机运算性能评价为: " + std::to_string(r["grade"].get<int>()) + "级："),
      std::string::npos);
  // Ten runs of 1.46 s to 1.48 s on 2 cores: 0.73 s per core.
  EXPECT_EQ(std::string(average), "0.73");
  EXPECT_EQ(std::string(score), "479.452");
  EXPECT_EQ(bar, std::string(96, '#'));

  const json runs = r["runs"];
  ASSERT_EQ(runs.size(), 10u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i]["seconds"].get<double>(), kSteadyRuns[i].hundredths / 100.0);
    EXPECT_EQ(runs[i]["clock"], "time-of-day");
  }
  EXPECT_EQ(r["stats"]["min"], 1.46);
  EXPECT_EQ(r["stats"]["median"], 1.46);
  EXPECT_EQ(r["stats"]["max"], 1.48);
  EXPECT_EQ(r["stats"]["mean"], 1.465);
  EXPECT_FALSE(r["disturbed"].get<bool>());

  EXPECT_EQ(r["version"], txt::VERSION_LINE.substr(8));
  EXPECT_TRUE(std::regex_match(r["started"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(r["cores"], 2);
  EXPECT_EQ(r["machine"]["processor"], kCpuLine.substr(18));
  EXPECT_EQ(r["machine"]["logical_processors"], host::ProcessorsOnline());
  EXPECT_EQ(r["system"], (json{"处理器:           安装了 2 个处理器。", kCpuLine,
                               "                  [02]: Intel64 Family 6 Model 85 Stepping 7 "
                               "GenuineIntel ~2200 Mhz",
                               "物理内存总量:     24,441 MB", "可用的物理内存:   20,001 MB"}));
  EXPECT_TRUE(r["result_file"].is_null());
  EXPECT_EQ(quorvel::TIMECLASS, 0.73);
}

// A test whose runs spread by more than 5 % of their mean, or whose clock jumped, is
// flagged in its object and in one line on standard error.
TEST_F(Unattended, ADisturbedTestIsFlagged) {
  struct Case {
    const char* name;
    std::vector<TimedRun> runs;
    bool disturbed;
    std::string err;
  };
  std::vector<TimedRun> jumped = kSteadyRuns;
  jumped[3].jump = true;
  const std::vector<Case> cases{
      {"steady", kSteadyRuns, false, ""},
      {"within 5 %", Runs({140, 147, 140, 147, 140, 147, 140, 147, 140, 147}), false, ""},
      {"one slow run", Runs({70, 70, 70, 70, 70, 70, 70, 70, 70, 140}), true,
       "quorvel: test 1 disturbed: its run times vary by 28.7 % of their mean (more than 5 %)\n"},
      {"a clock jump", jumped, true,
       "quorvel: test 1 disturbed: the clock was set or jumped during run 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quorvel::ResetState();
    Script(c.runs);
    const Outcome outcome = RunWith({.cores = 1, .json = true, .quiet = true});
    const std::vector<json> objects = Objects(outcome.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["disturbed"], c.disturbed);
    EXPECT_EQ(outcome.err, c.err);
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(objects[0]["runs"][i]["clock"], c.runs[i].jump ? "steady" : "time-of-day");
      // The steady clock's time counts for the run it timed.
      EXPECT_EQ(objects[0]["runs"][i]["seconds"].get<double>(), c.runs[i].hundredths / 100.0);
    }
  }
}

// An average of 0.00 s has no score: the console says so, and the object has neither score
// nor grade, and no bar.
TEST_F(Unattended, AnUntimedTestHasNoScore) {
  Script(Runs({3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
  const Outcome outcome = RunWith({.cores = 8, .json = true});
  EXPECT_EQ(outcome.status, 0);
  const std::vector<json> objects = Objects(outcome.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["average"], 0.0);
  EXPECT_TRUE(objects[0]["score"].is_null());
  EXPECT_TRUE(objects[0]["grade"].is_null());
  EXPECT_EQ(objects[0]["bar"], "");
  EXPECT_NE(scope_.host.Screen().find("  您的CPU的得分为: 平均用时计为0.00秒，无法评分\r\n"),
            std::string::npos);
}

// --quiet: nothing on the console, the objects all the same.
TEST_F(Unattended, QuietShowsNothing) {
  Script(kSteadyRuns);
  const Outcome outcome = RunWith({.cores = 2, .json = true, .quiet = true});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(scope_.host.output, "");
  EXPECT_EQ(Objects(outcome.out).size(), 1u);
}

// --repeat: one object per test, every test saved over the one before, then the median
// score and the spread of the scored tests on the console.
TEST_F(Unattended, RepeatedTestsAndTheirSummary) {
  Script(Runs({70, 70, 70, 70, 70, 70, 70, 70, 70, 70}));            // 500.000
  Script(Runs({140, 140, 140, 140, 140, 140, 140, 140, 140, 140}));  // 250.000
  Script(Runs({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));                      // no score
  Script(Runs({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));  // 350.000
  Script(Runs({137, 137, 137, 137, 137, 137, 137, 137, 137, 137}));  // 255.474
  const Outcome outcome = RunWith({.cores = 1, .save = true, .json = true, .repeat = 5});
  EXPECT_EQ(outcome.status, 0);
  const std::vector<json> objects = Objects(outcome.out);
  ASSERT_EQ(objects.size(), 5u);
  std::vector<json> scores;
  for (const json& r : objects) {
    scores.push_back(r["score"]);
    EXPECT_TRUE(r["result_file"].get<std::string>().ends_with(" CPU运算速度-测试结果.txt"));
  }
  EXPECT_EQ(scores, (std::vector<json>{500.0, 250.0, nullptr, 350.0, 255.474}));
  const std::string screen = scope_.host.Screen();
  EXPECT_TRUE(
      screen.ends_with("  4次测试的得分中位数为: 302.737分，最低 250.000分，最高 500.000分\r\n"))
      << screen;
  // The file holds the last test.
  EXPECT_NE(ReadBytes(kResultFile).find(Gbk("1.37秒")), std::string::npos);
}

// The core count: --cores, the processors online, or the stored count; with none stored
// and none given, a usage error before anything runs.
TEST_F(Unattended, WhereTheCoreCountComesFrom) {
  struct Case {
    const char* name;
    std::string stored;  // the core-count file's bytes; empty: no file
    quorvel::RunOptions options;
    int status;
    std::uint32_t cores;  // in the object, when the test ran
  };
  const std::uint32_t online = std::min<std::uint32_t>(host::ProcessorsOnline(), 65535);
  quorvel::RunOptions stored, given5, given1, auto_;
  given5.cores = 5;
  given1.cores = 1;
  auto_.cores_auto = true;
  const std::vector<Case> cases{
      {"stored", "3\r\n", stored, 0, 3},     {"given over stored", "3\r\n", given5, 0, 5},
      {"online", "3\r\n", auto_, 0, online}, {"given, none stored", "", given1, 0, 1},
      {"none stored", "", stored, 2, 0},     {"the probe's mark alone", "@ \r\n", stored, 2, 0},
      {"0 stored", "0\r\n", stored, 2, 0},
  };
  // Drive C is a folder of the test's own on POSIX only; on Windows the rows that hang on
  // the stored count are left out.
  const bool own_drive = !testing_support::HostIsWindows();
  for (const Case& c : cases) {
    if (!own_drive && !c.options.cores && !c.options.cores_auto) continue;
    SCOPED_TRACE(c.name);
    quorvel::ResetState();
    scope_.host.runs.clear();
    if (own_drive) {
      std::remove(drive_.DrivePath("cputest.dat").c_str());
      if (!c.stored.empty()) WriteBytes(drive_.DrivePath("cputest.dat"), c.stored);
    }
    Script(kSteadyRuns);
    quorvel::RunOptions options = c.options;
    options.json = true;
    options.quiet = true;
    const Outcome outcome = RunWith(options);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      ASSERT_EQ(Objects(outcome.out).size(), 1u);
      EXPECT_EQ(Objects(outcome.out)[0]["cores"], c.cores);
    } else {
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err,
                "quorvel: no core count is stored: run quorvel once to store one, or pass "
                "--cores N or --cores auto\nTry 'quorvel --help' for more information.\n");
      EXPECT_EQ(scope_.host.runs, std::vector<std::string>{});  // nothing ran
    }
    // The stored count stays as it was.
    if (own_drive) {
      EXPECT_EQ(ReadBytes(drive_.DrivePath("cputest.dat")),
                c.stored.empty() ? "<absent>" : c.stored);
    }
    scope_.host.clock.clear();
    scope_.host.steady.clear();
  }
}

}  // namespace
