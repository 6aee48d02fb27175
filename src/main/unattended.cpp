/*
 * Carries out --run. RunUnattended swaps in QuietHost for the whole run where asked, and RunTests
 * picks the core count and captures the system lines once. It then repeats the timed test, turning
 * each test's program-wide state into TestFigures for the JSON line and the disturbance warning.
 * After the repeats come the closing score summary, and HostInUse puts the previous host back when
 * it goes out of scope.
 */
#include "main/unattended.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/print.h"
#include "bench/score.h"
#include "bench/test.h"
#include "host/codes.h"
#include "host/encoding.h"
#include "host/host.h"
#include "host/processors.h"
#include "host/streams.h"
#include "machine/corecount.h"
#include "machine/sysinfo.h"
#include "main/usage.h"
#include "quorvel_texts.h"
#include "report/result.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "state/state.h"

namespace quorvel {
namespace {

// The host in use, with a console that shows nothing: for --quiet.
class QuietHost final : public host::Host {
 public:
  explicit QuietHost(host::Host& inner) : inner_(inner) {}
  // Console output, screen clearing and titles are dropped and reported as success (0). Input,
  // time, the interpreter, the scratch folder, stops and the drive lock go to the wrapped host.
  int Write(std::string_view) override { return 0; }
  std::optional<std::string> ReadLine() override { return inner_.ReadLine(); }
  int ClearScreen() override { return 0; }
  int SetTitle(std::string_view) override { return 0; }
  void KeepTitle() override {}
  host::TimeOfDay Now() override { return inner_.Now(); }
  std::int64_t SteadyMilliseconds() override { return inner_.SteadyMilliseconds(); }
  void Sleep(std::uint32_t milliseconds) override { inner_.Sleep(milliseconds); }
  int RunInterpreter(std::string_view program, std::string_view arguments) override {
    return inner_.RunInterpreter(program, arguments);
  }
  int ScratchFolder(std::string& folder) override { return inner_.ScratchFolder(folder); }
  [[noreturn]] void Stop(int code, std::span<const std::string> report) override {
    inner_.Stop(code, report);
    std::abort();  // Stop never returns
  }
  void LockDrive() override { inner_.LockDrive(); }
  void UnlockDrive() override { inner_.UnlockDrive(); }
  bool IsHiddenOrSystem(std::string_view name) override { return inner_.IsHiddenOrSystem(name); }

 private:
  host::Host& inner_;
};

// Installs `h` while it lives, then the host that was in use before.
class HostInUse {
 public:
  explicit HostInUse(host::Host& h) : previous_(host::Current()) { host::UseHost(&h); }
  ~HostInUse() { host::UseHost(&previous_); }
  HostInUse(const HostInUse&) = delete;
  HostInUse& operator=(const HostInUse&) = delete;

 private:
  host::Host& previous_;
};

std::string NowUtc() {
  const auto now = std::chrono::system_clock::now();
  return report::IsoUtc(
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Strips only spaces, at both ends; text made of spaces alone gives an empty string.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The path of the result file in the current folder, UTF-8.
std::string ResultFilePath() {
  const std::string name = host::GbkToUtf8(txt::RESULT_FILE);
  // The name is turned from GBK to UTF-8 and given to path as char8_t text, so path reads it as
  // UTF-8.
  const std::filesystem::path path = std::filesystem::current_path() /
                                     std::filesystem::path(std::u8string(name.begin(), name.end()));
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The figures of the test just run, from the program-wide state and the score.
report::TestFigures FiguresOfTest(const std::string& started, bool saved) {
  report::TestFigures figures;
  // Takes the text after the first space of the version line. With no space, find gives npos, npos
  // + 1 is 0, and the whole line is taken.
  figures.version = std::string(txt::VERSION_LINE.substr(txt::VERSION_LINE.find(' ') + 1));
  figures.started = started;
  figures.cores = HE;
  for (std::int32_t J = 1; J <= kRuns; ++J) {
    figures.runs.push_back(
        {static_cast<double>(std::int64_t{TIME[J]} * 100 + TIME1[J]) / 100.0, JUMPED[J]});
  }
  figures.average = TIMECLASS;
  const Score score = ScoreOf(TIMECLASS);
  if (score.timed) {
    // Passing the score through its three-decimal text rounds it as the console shows it.
    figures.score = std::stod(rt::FixedText(score.points, 3));
    if (score.bar > 0) figures.bar.assign(static_cast<std::size_t>(score.bar), '#');
  }
  figures.grade = GradeOf(score.fen);
  // SYSMSG[1] is the processor-count line that CAPTURE reads first, so SYSMSG[2] is the first
  // per-processor line.
  figures.processor = Trimmed(host::GbkToUtf8(SYSMSG[2]));
  figures.logical_processors = host::ProcessorsOnline();
  for (std::int32_t K = 1; K <= HE + kLinesBesideProcessors; ++K) {
    figures.system.push_back(host::GbkToUtf8(SYSMSG[K]));
  }
  if (saved) figures.result_file = ResultFilePath();
  return figures;
}

// One line on standard error for a disturbed test: the run the clock jumped in, or how far
// the run times spread.
void SayDisturbed(const report::TestFigures& figures, int test) {
  std::string line(txt::DISTURBED_PRE);
  line += std::to_string(test);
  const auto jumped = std::find_if(figures.runs.begin(), figures.runs.end(),
                                   [](const report::Run& run) { return run.steady; });
  if (jumped != figures.runs.end()) {
    line += txt::DISTURBED_JUMP;
    // Runs are numbered from 1 in the message, so the third run gives 3.
    line += std::to_string(jumped - figures.runs.begin() + 1);
  } else {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", report::RunStatistics(figures).cv * 100);
    line += txt::DISTURBED_VARY;
    line += percent;
    line += txt::DISTURBED_VARY_POST;
  }
  line += '\n';
  host::PutOnStandardError(line);
}

std::string ThreeDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The summary of repeated tests on the console: how many, their median score and their
// lowest and highest; untimed tests have no score and are left out.
void SayScores(std::vector<double> scores) {
  if (scores.empty()) return;
  std::sort(scores.begin(), scores.end());
  const std::size_t n = scores.size();
  // Takes the middle value, or the mean of the two middle values: 3, 1, 4, 2 sort to 1, 2, 3, 4
  // and give 2.5.
  const double median = n % 2 == 1 ? scores[n / 2] : (scores[n / 2 - 1] + scores[n / 2]) / 2;
  rt::Write(txt::REPEAT_SUMMARY_PRE);
  rt::WriteInt(static_cast<std::int64_t>(n));
  rt::Write(txt::REPEAT_SUMMARY_1);
  rt::Write(ThreeDecimals(median));
  rt::Write(txt::REPEAT_SUMMARY_2);
  rt::Write(ThreeDecimals(scores.front()));
  rt::Write(txt::REPEAT_SUMMARY_3);
  rt::Write(ThreeDecimals(scores.back()));
  rt::WriteLn(txt::REPEAT_SUMMARY_POST);
}

int RunTests(const RunOptions& options) {
  rt::Frame frame{"main"};
  if (options.cores_auto) {
    // The online processor count is clamped to kLargestCount so it fits HE. The order of choice is
    // auto, then an explicit count, then a stored count above 0, and otherwise a usage error.
    HE = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(host::ProcessorsOnline(), kLargestCount));
  } else if (options.cores) {
    HE = *options.cores;
  } else if (const auto stored = STOREDCOUNT(); stored && *stored > 0) {
    HE = *stored;
  } else {
    return UsageError(std::string(txt::USAGE_NO_COUNT_1) + " " +
                      std::string(txt::USAGE_NO_COUNT_2));
  }
  // CAPTURE runs directly, not through SYSINFO, so SYSMSGNUM is set to the value SYSINFO leaves
  // after its one capture.
  SYSMSGNUM = 1;
  CAPTURE();

  std::vector<double> scores;
  for (int test = 1; test <= options.repeat; ++test) {
    const std::string started = NowUtc();
    TIMEDRUNS();
    WriteScoreBlock(rt::Console(), TIMECLASS);
    if (options.save) {
      rt::WriteLn(txt::SAVING);
      WRITERESULT(TIMECLASS);
      rt::WriteLn(txt::SAVED);
      rt::WriteLn(txt::SAVED_NAME);
      rt::WriteLn();
    }
    const report::TestFigures figures = FiguresOfTest(started, options.save);
    if (figures.score) scores.push_back(*figures.score);
    if (options.json) {
      // Indent -1 keeps the object on one line, ensure_ascii false keeps UTF-8 as it is, and the
      // replace handler puts U+FFFD for invalid bytes instead of throwing.
      const std::string line = report::ResultObject(figures).dump(
                                   -1, ' ', false, nlohmann::json::error_handler_t::replace) +
                               "\n";
      // A failed write to standard output stops the program with the disk-write error.
      if (host::PutOnStandardOutput(line) != 0) rt::RunError(host::kDiskWriteError);
    }
    if (report::Disturbed(figures)) SayDisturbed(figures, test);
  }
  if (options.repeat >= 2) SayScores(std::move(scores));
  return 0;
}

}  // namespace

int RunUnattended(const RunOptions& options) {
  if (!options.quiet) return RunTests(options);
  QuietHost quiet(host::Current());
  // Declared after `quiet`, so it is destroyed first and restores the earlier host before
  // QuietHost goes away.
  HostInUse in_use(quiet);
  return RunTests(options);
}

}  // namespace quorvel
