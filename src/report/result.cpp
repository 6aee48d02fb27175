/*
 * Turns one test's figures into the JSON result object that --json writes as one line.
 * RunStatistics feeds the run times to StatisticsOf. Disturbed and ResultObject both build on it,
 * and ResultObject also records each run's clock and Disturbed's verdict. IsoUtc formats a count
 * of seconds since 1970 as ISO 8601 UTC text to the second.
 */
#include "report/result.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace report {

Statistics RunStatistics(const TestFigures& figures) {
  std::vector<double> seconds;
  seconds.reserve(figures.runs.size());
  for (const Run& run : figures.runs) seconds.push_back(run.seconds);
  return StatisticsOf(seconds);
}

bool Disturbed(const TestFigures& figures) {
  for (const Run& run : figures.runs) {
    // One run counted by the steady clock marks the test disturbed without looking at the spread
    // at all.
    if (run.steady) return true;
  }
  return RunStatistics(figures).cv > kDisturbedCv;
}

namespace {

// A statistic to 6 decimals: the mean of 3.81 and 3.80 reads 3.805, not 3.8049999999999997.
double Tidy(double value) {
  // Multiplying by 1e6, rounding half away from zero and dividing back keeps six decimals:
  // 0.0123456789 becomes 0.012346.
  return std::round(value * 1e6) / 1e6;
}

}  // namespace

nlohmann::ordered_json ResultObject(const TestFigures& figures) {
  using nlohmann::ordered_json;
  ordered_json runs = ordered_json::array();
  for (const Run& run : figures.runs) {
    runs.push_back({{"seconds", run.seconds}, {"clock", run.steady ? "steady" : "time-of-day"}});
  }
  const Statistics s = RunStatistics(figures);
  ordered_json result;
  result["version"] = figures.version;
  result["started"] = figures.started;
  result["cores"] = figures.cores;
  result["runs"] = std::move(runs);
  result["average"] = figures.average;
  // A missing score, grade or result file is written as null, so every key is present in each
  // object.
  result["score"] = figures.score ? ordered_json(*figures.score) : ordered_json(nullptr);
  result["bar"] = figures.bar;
  result["grade"] = figures.grade ? ordered_json(*figures.grade) : ordered_json(nullptr);
  result["stats"] = {{"min", Tidy(s.min)},   {"median", Tidy(s.median)}, {"max", Tidy(s.max)},
                     {"mean", Tidy(s.mean)}, {"stdev", Tidy(s.stdev)},   {"cv", Tidy(s.cv)}};
  result["disturbed"] = Disturbed(figures);
  result["machine"] = {{"processor", figures.processor},
                       {"logical_processors", figures.logical_processors}};
  result["system"] = figures.system;
  result["result_file"] =
      figures.result_file ? ordered_json(*figures.result_file) : ordered_json(nullptr);
  return result;
}

std::string IsoUtc(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds{seconds}};
  // floor, not a cast, takes the day: for -1 seconds the day is 1969-12-31 and the time 23:59:59,
  // not a negative time of day.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace report
