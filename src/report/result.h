// The result object of one test, as --json writes it: one line of JSON Lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/statistics.h"

namespace report {

// One timed run: its time as the program counted it, and whether the steady clock
// counted it, the time of day having jumped during it.
struct Run {
  double seconds = 0;
  bool steady = false;
};

// The figures of a test, everything in UTF-8.
struct TestFigures {
  std::string version;
  std::string started;  // UTC, ISO 8601 to the second
  std::uint32_t cores = 0;
  std::vector<Run> runs;
  double average = 0;           // seconds per core, as shown
  std::optional<double> score;  // the 3-decimal score shown; none for an untimed test
  std::string bar;              // as shown
  std::optional<int> grade;     // 1..7; none where no grade is shown
  std::string processor;        // the processor line as captured, trimmed
  std::uint32_t logical_processors = 0;
  std::vector<std::string> system;  // the captured lines as shown
  std::optional<std::string> result_file;
};

// Where the run times vary more than this (as a fraction of their mean), a test is
// disturbed.
inline constexpr double kDisturbedCv = 0.05;

// The run times' statistics, and whether the test was disturbed: the runs varied by more
// than kDisturbedCv, or the steady clock counted one of them.
Statistics RunStatistics(const TestFigures& figures);
bool Disturbed(const TestFigures& figures);

// The result object, its keys in a fixed order; the statistics to 6 decimals.
nlohmann::ordered_json ResultObject(const TestFigures& figures);

// The moment `seconds` after 1970-01-01 00:00:00 UTC, as "2026-12-13T18:20:05Z".
std::string IsoUtc(std::int64_t seconds);

}  // namespace report
