// The program killed at every call that changes a file, and every write to a file
// failing with a full disk, during a start, a new core count (choice 3) and a save: the
// core count and the result file are left old or new, never a part, and the next start
// goes on from them; and a batch file whose read fails part-way.  A library preloaded
// into both programs (crash_shim.cpp) counts the calls and makes the chosen one go wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/fixed_report.h"
#include "e2e/shown.h"
#include "host/codes.h"
#include "host/posix/attributes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PtyProcess;
using testing_support::ReadBytes;
using testing_support::Shown;
using testing_support::WriteBytes;

constexpr unsigned kHS = posix::kHidden | posix::kSystem;
const std::string kMenuPrompt = Shown(txt::MENU_PROMPT);
const std::string kCoresPrompt = Shown(txt::PROMPT_CORES);
const std::string kCoresAgainPrompt = Shown(txt::PROMPT_CORES_AGAIN);
const std::string kSavePrompt = Shown(txt::SAVE_PROMPT);
const std::string kPressEnter = Shown(txt::PRESS_ENTER);
const std::string kWizard = Shown(txt::WIZARD_HEAD);
const std::string kResultName = Shown(txt::RESULT_FILE);
const std::string kOldResult = "an earlier result\r\n";

struct Step {
  std::string text;
  std::string keys;
  std::chrono::seconds timeout = 30s;
};

struct Outcome {
  int status = 0;
  std::string terminal;
  std::string failed;  // the shim's line for the call that went wrong (all calls, for none)
  std::uint64_t calls = 0;
  std::string clock_proof;  // the stepped clock's proof, when the figures are fixed
};

// A current folder and a drive C, made again for every run.
class Place {
 public:
  Place()
      : root_(testing_support::MakeTempDir()),
        cwd_(root_ + "/cwd"),
        drive_(root_ + "/xdg/quorvel/drive_c") {}
  ~Place() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // From now on, runs the programs on the fixed report and the stepped clock
  // (fixed_report.h): every run that reads that clock shows and saves the same figures.
  void FixFigures() {
    program_ = testing_support::PlaceProgramsWithFixedReport(root_ + "/bin", "quorvel-quick");
    // Two appends: GCC 12 at -O3 takes ":" + string for an overlapping copy.
    preload_ += ':';
    preload_ += testing_support::SteppedClockLibrary();
    clock_ = testing_support::SteppedClock(root_ + "/clock");
  }

  // Drive C with the count "1" stored, hidden and system, and the earlier result in
  // the current folder.
  void Arrange() {
    fs::remove_all(root_ + "/cwd");
    fs::remove_all(root_ + "/xdg");
    fs::remove_all(root_ + "/tmp");
    fs::create_directories(cwd_);
    fs::create_directories(drive_);
    fs::create_directories(root_ + "/tmp");  // for the scratch folders, which a kill leaves
    WriteBytes(dat(), "1\r\n");
    ASSERT_EQ(posix::SetAttributes(dat(), kHS), 0);
    WriteBytes(result(), kOldResult);
  }

  // Runs quorvel with the shim in `mode` making call `at` go wrong (0: none), typing
  // `steps` as long as the program shows them.  `count_at` is called with the calls
  // counted so far when the text of each step has appeared.
  Outcome Run(std::string_view mode, std::uint64_t at, const std::vector<Step>& steps,
              const std::function<void(std::size_t, std::uint64_t)>& count_at = {}) {
    const std::string counter = root_ + "/counter";
    const std::string log = root_ + "/log";
    WriteBytes(counter, std::string(8, '\0'));
    fs::remove(log);
    fs::remove(root_ + "/clock");
    std::vector<std::string> env = {
        "HOME=" + root_, "XDG_DATA_HOME=" + root_ + "/xdg", "TMPDIR=" + root_ + "/tmp",
        "LC_ALL=C.UTF-8", "LD_PRELOAD=" + preload_, "QUORVEL_SHIM_COUNTER=" + counter,
        "QUORVEL_SHIM_LOG=" + log, "QUORVEL_SHIM_AT=" + std::to_string(at),
        "QUORVEL_SHIM_MODE=" + std::string(mode),
        // the shim comes before the sanitizers' runtime, which is told not to mind
        "ASAN_OPTIONS=verify_asan_link_order=0"};
    env.insert(env.end(), clock_.begin(), clock_.end());
    PtyProcess p({.program = program_, .env = env, .cwd = cwd_, .close_stdin = steps.empty()});
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!p.WaitFor(steps[i].text, steps[i].timeout)) break;
      if (count_at) count_at(i, Calls(counter));
      p.Type(steps[i].keys);
    }
    Outcome o;
    o.status = p.Wait(60s);
    o.terminal = p.terminal();
    o.failed = ReadBytes(log);
    o.calls = Calls(counter);
    if (!clock_.empty()) o.clock_proof = root_ + "/clock";
    return o;
  }

  // The count the core-count file holds (its leading digits); -1 for none.
  long StoredCount() const {
    const std::string bytes = ReadBytes(dat());
    std::size_t digits = 0;
    while (digits < bytes.size() && digits < 6 && bytes[digits] >= '0' && bytes[digits] <= '9') {
      ++digits;
    }
    return digits == 0 ? -1 : std::stol(bytes.substr(0, digits));
  }

  // Names in the current folder and on drive C that begin with a dot.
  std::vector<std::string> DotFiles() const {
    std::vector<std::string> names;
    for (const std::string& folder : {cwd_, drive_}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') names.push_back(name);
      }
    }
    return names;
  }

  std::string dat() const { return drive_ + "/cputest.dat"; }
  std::string result() const { return cwd_ + "/" + kResultName; }

  // A start after the one that went wrong: it reaches the menu without asking for the
  // count, and leaves the count `count`, hidden and system, and no new file of a rewrite
  // that the kill cut short on drive C.
  void ExpectNextStartKeeps(long count) {
    const Outcome next = Run("kill", 0, {});
    EXPECT_EQ(next.status, host::kInputEnded) << next.terminal;
    EXPECT_EQ(next.terminal.find(kWizard), std::string::npos) << next.terminal;
    EXPECT_EQ(ReadBytes(dat()), std::to_string(count) + "\r\n");
    EXPECT_EQ(posix::GetAttributes(dat()), kHS);
    for (const auto& entry : fs::directory_iterator(drive_)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }

 private:
  static std::uint64_t Calls(const std::string& counter) {
    const std::string bytes = ReadBytes(counter);
    std::uint64_t n = 0;
    if (bytes.size() == 8) std::memcpy(&n, bytes.data(), 8);
    return n;
  }

  std::string root_;
  std::string cwd_;
  std::string drive_;
  // Its test runs only lead to the save, whose figures the stepped clock fixes: quorvel
  // with an empty workload will do.
  std::string program_ = testing_support::BinaryDir() + "/quorvel-quick";
  std::string preload_ = QUORVEL_CRASH_SHIM;
  std::vector<std::string> clock_;  // the stepped clock's settings, when set
};

const std::vector<Step> kNewCount = {
    {kMenuPrompt, "3\r"}, {kCoresPrompt, "2\r"}, {kCoresAgainPrompt, "2\r"}, {kMenuPrompt, "\x04"}};
const std::vector<Step> kSave = {
    {kMenuPrompt, "1\r"}, {kSavePrompt, "y\r", 600s}, {kPressEnter, "\r"}, {kMenuPrompt, "\x04"}};

// The number of the last call before the menu's next start, which begins by rewriting
// the title batch: the calls after `from` up to it are those of one menu choice.  The
// trace has one line per call, "KIND PATH".
std::uint64_t LastCallOfTheChoice(const std::string& trace, std::uint64_t from) {
  std::uint64_t n = 0;
  for (std::size_t at = 0; at < trace.size();) {
    const auto end = trace.find('\n', at);
    const std::string line = trace.substr(at, end - at);
    at = end == std::string::npos ? trace.size() : end + 1;
    ++n;
    if (n > from && (line == "open set.bat" || line.ends_with("/set.bat"))) return n - 1;
  }
  return n;
}

// The calls a start makes before the menu.
std::uint64_t StartCalls(Place& place, std::string_view mode) {
  place.Arrange();
  const Outcome o = place.Run(mode, 0, {});
  EXPECT_EQ(o.status, host::kInputEnded) << o.terminal;
  EXPECT_GT(o.calls, 0u);
  return o.calls;
}

// One kill loop: the program killed at each call that changes a file, one run for each,
// from the calls of a start (no steps: standard input ends at the menu) or of one menu
// choice.  What a kill may leave: the core count old or new, and the result file old or
// whole; the next start goes on from the count left.
struct KillLoop {
  std::string name;
  std::vector<Step> steps = {};
  std::size_t after_step = 0;     // with steps: the calls tried follow this step's text
  std::vector<long> counts = {};  // the core counts a kill may leave
  bool save = false;              // the result file is old or whole (on fixed figures)
};

std::ostream& operator<<(std::ostream& os, const KillLoop& loop) {
  return os << loop.name;
}

class KilledAtAnyFileChange : public testing::TestWithParam<KillLoop> {};

TEST_P(KilledAtAnyFileChange, TheFilesAreOldOrNewAndTheNextStartGoesOn) {
  const KillLoop& loop = GetParam();
  Place place;
  if (loop.save) place.FixFigures();
  place.Arrange();
  std::uint64_t first = 1;
  const Outcome all = place.Run("kill", 0, loop.steps, [&](std::size_t step, std::uint64_t calls) {
    if (step == loop.after_step) first = calls + 1;
  });
  ASSERT_EQ(all.status, host::kInputEnded) << all.terminal;
  const std::uint64_t last =
      loop.steps.empty() ? all.calls : LastCallOfTheChoice(all.failed, first - 1);
  ASSERT_GE(last, first) << all.failed;
  const std::string whole = ReadBytes(place.result());
  if (loop.save) {
    ASSERT_TRUE(testing_support::RanOnTheSteppedClock(all.clock_proof));
    ASSERT_NE(whole, kOldResult);
  }
  for (std::uint64_t k = first; k <= last; ++k) {
    SCOPED_TRACE("killed at call " + std::to_string(k));
    place.Arrange();
    const Outcome o = place.Run("kill", k, loop.steps);
    EXPECT_EQ(o.status, testing_support::KilledBy(SIGKILL)) << o.terminal;
    const long count = place.StoredCount();
    EXPECT_THAT(loop.counts, testing::Contains(count)) << o.failed;
    if (loop.save) {
      EXPECT_TRUE(testing_support::RanOnTheSteppedClock(o.clock_proof));
      EXPECT_THAT(ReadBytes(place.result()), testing::AnyOf(kOldResult, whole)) << o.failed;
    }
    ASSERT_NO_FATAL_FAILURE(place.ExpectNextStartKeeps(count));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crash, KilledAtAnyFileChange,
    testing::Values(
        KillLoop{.name = "Start", .counts = {1}},
        KillLoop{.name = "NewCount", .steps = kNewCount, .counts = {1, 2}},
        KillLoop{.name = "Save", .steps = kSave, .after_step = 1, .counts = {1}, .save = true}),
    [](const testing::TestParamInfo<KillLoop>& info) { return info.param.name; });

// The lines of a trace of the shim, one per call.
std::vector<std::string> Lines(const std::string& trace) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < trace.size();) {
    const auto end = std::min(trace.find('\n', at), trace.size());
    lines.push_back(trace.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A kill cannot show it, since what a process wrote outlives it in the system's cache:
// over a file that was there, the new file's bytes reach the disk (fsync) after its last
// write and before it is renamed over the old one, so that a crash of the machine leaves
// the old bytes or the new ones.  The core count is rewritten at every start and at
// choice 3, the result file at a save.
GTEST_TEST(Crash, ANewCountAndASaveReachTheDiskBeforeTheirRename) {
  Place place;
  place.FixFigures();
  const struct {
    const std::vector<Step>& steps;
    std::string name;
    std::size_t renames;  // at least
  } rewrites[] = {{kNewCount, "cputest.dat", 2}, {kSave, kResultName, 1}};
  for (const auto& rewrite : rewrites) {
    SCOPED_TRACE(rewrite.name);
    place.Arrange();
    const Outcome all = place.Run("kill", 0, rewrite.steps);
    ASSERT_EQ(all.status, host::kInputEnded) << all.terminal;
    const std::vector<std::string> lines = Lines(all.failed);
    std::size_t renames = 0;
    for (auto rename = lines.begin(); rename != lines.end(); ++rename) {
      const auto arrow = rename->find(" -> ");
      if (!rename->starts_with("rename ") || arrow == std::string::npos ||
          !(rename->ends_with(" -> " + rewrite.name) || rename->ends_with("/" + rewrite.name))) {
        continue;
      }
      ++renames;
      // The new file's name, ".NAME.XXXXXX", as the writes and the fsync see it.
      // (Made by two steps: GCC 12 at -O3 takes "/" + string for an overlapping copy.)
      std::string temp = fs::path(rename->substr(7, arrow - 7)).filename().string();
      temp.insert(0, 1, '/');
      ASSERT_TRUE(temp.starts_with("/.")) << *rename;
      const auto before = std::make_reverse_iterator(rename);
      const auto is = [&](std::string_view kind) {
        return [&temp, kind](const std::string& line) {
          return line.starts_with(kind) && line.ends_with(temp);
        };
      };
      const auto last_write = std::find_if(before, lines.rend(), is("write "));
      ASSERT_NE(last_write, lines.rend()) << all.failed;
      EXPECT_NE(std::find_if(before, last_write, is("fsync ")), last_write)
          << "no fsync of " << temp << " between its last write and its rename:\n"
          << all.failed;
    }
    EXPECT_GE(renames, rewrite.renames) << all.failed;
  }
}

// What a full disk at one write does: the program's own rewrites stop it with 112 (disk
// full); the report that cannot be written is not there to read (2); the probe's
// appended mark is only missed.
int StatusWhenWriteFails(const std::string& failed) {
  const std::string name = fs::path(failed.substr(0, failed.find('\n'))).filename().string();
  if (name.starts_with(".test.txt.")) return host::kFileNotFound;
  if (name == "cputest.dat") return host::kInputEnded;
  return host::kDiskFull;
}

GTEST_TEST(Crash, AFullDiskAtAnyWriteOfAStartLeavesTheCountAndNoPart) {
  Place place;
  const std::uint64_t writes = StartCalls(place, "enospc");
  for (std::uint64_t k = 1; k <= writes; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    place.Arrange();
    const Outcome o = place.Run("enospc", k, {});
    ASSERT_NE(o.failed, "<absent>");
    EXPECT_EQ(o.status, StatusWhenWriteFails(o.failed)) << o.failed << o.terminal;
    EXPECT_EQ(place.StoredCount(), 1) << o.failed;
    EXPECT_EQ(place.DotFiles(), std::vector<std::string>{}) << o.failed;
    ASSERT_NO_FATAL_FAILURE(place.ExpectNextStartKeeps(1));
  }
}

GTEST_TEST(Crash, AFullDiskAtTheNewCountOrTheSaveKeepsTheOldFile) {
  Place place;
  const std::uint64_t start = StartCalls(place, "enospc");

  place.Arrange();
  const Outcome count = place.Run("enospc", start + 1, kNewCount);
  EXPECT_EQ(count.status, host::kDiskFull) << count.failed << count.terminal;
  EXPECT_EQ(ReadBytes(place.dat()), "1\r\n");
  EXPECT_EQ(place.DotFiles(), std::vector<std::string>{});

  place.Arrange();
  const Outcome save = place.Run("enospc", start + 1, kSave);
  EXPECT_EQ(save.status, host::kDiskFull) << save.failed << save.terminal;
  EXPECT_EQ(save.failed.substr(save.failed.rfind('/') + 1, 2), ". ") << save.failed;
  EXPECT_EQ(ReadBytes(place.result()), kOldResult);
  EXPECT_EQ(place.DotFiles(), std::vector<std::string>{});
}

// A batch file whose read fails after its first part runs none of its lines: quorvel-cmd
// says it could not read it and ends with 1.
GTEST_TEST(Crash, ABatchFileWhoseReadFailsPartWayRunsNoLine) {
  const std::string root = testing_support::MakeTempDir();
  const std::string drive = root + "/xdg/quorvel/drive_c";
  fs::create_directories(drive);
  std::string batch = "@echo off\r\necho ran>>c:\\ran.txt\r\n";
  while (batch.size() < 3 * 4096) batch += "rem a line that only fills the file\r\n";
  batch += "echo last>>c:\\ran.txt\r\n";
  WriteBytes(drive + "/big.bat", batch);

  // Runs the batch with read `at` of a plain file failing (0: none): quorvel-cmd's exit
  // status, and what it showed in `terminal`.
  auto run = [&](std::uint64_t at, std::string& terminal) {
    WriteBytes(root + "/counter", std::string(8, '\0'));
    fs::remove(root + "/log");
    PtyProcess p(
        {.program = testing_support::BinaryDir() + "/quorvel-cmd",
         .args = {"/c", "call c:\\big.bat"},
         .env = {"XDG_DATA_HOME=" + root + "/xdg", "LC_ALL=C.UTF-8",
                 std::string("LD_PRELOAD=") + QUORVEL_CRASH_SHIM,
                 "QUORVEL_SHIM_COUNTER=" + root + "/counter", "QUORVEL_SHIM_LOG=" + root + "/log",
                 "QUORVEL_SHIM_AT=" + std::to_string(at), "QUORVEL_SHIM_MODE=eio",
                 "ASAN_OPTIONS=verify_asan_link_order=0"},
         .cwd = root});
    const int status = p.Wait(10s);
    terminal = p.terminal();
    return status;
  };

  std::string terminal;
  ASSERT_EQ(run(0, terminal), 0) << terminal;
  ASSERT_EQ(ReadBytes(drive + "/ran.txt"), "ran\r\nlast\r\n");
  // The number of the batch file's second read.
  const std::string trace = ReadBytes(root + "/log");
  const std::string batch_read = "read " + drive + "/big.bat\n";
  std::uint64_t n = 0, second = 0, seen = 0;
  for (std::size_t at = 0; at < trace.size() && second == 0;) {
    const auto end = trace.find('\n', at) + 1;
    ++n;
    if (trace.compare(at, end - at, batch_read) == 0 && ++seen == 2) second = n;
    at = end;
  }
  ASSERT_NE(second, 0u) << trace;

  fs::remove(drive + "/ran.txt");
  EXPECT_EQ(run(second, terminal), 1) << terminal;
  EXPECT_EQ(ReadBytes(root + "/log"), batch_read);
  EXPECT_THAT(terminal, testing::HasSubstr(Shown(txt::CMD_READ_FAULT)));
  EXPECT_FALSE(fs::exists(drive + "/ran.txt"));
  fs::remove_all(root);
}

}  // namespace
