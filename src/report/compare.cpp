/*
 * Compares result files written by --json, one JSON object per line. Read parses each non-blank
 * line, and Take checks it field by field, throwing NotAResult on the first mismatch. Take then
 * pools the object's average, score and ten run times into the file's Sample. Compare reads every
 * file, stopping with status 2 at the first fault, and prints one table row per file against the
 * first. Each row has medians, spread, score change and a Mann-Whitney p-value over the pooled run
 * times.
 */
#include "report/compare.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "report/mann_whitney.h"

namespace report {
namespace {

using nlohmann::json;

// Below it the change is significant.
constexpr double kLevel = 0.05;
// Each result object must hold exactly this many runs; Take rejects a list of any other length.
constexpr std::size_t kRunsPerTest = 10;

// One file's results: the runs of all its objects pooled.
struct Sample {
  std::string file;
  std::string processor;   // of the first object
  std::int64_t cores = 0;  // of the first object
  std::size_t results = 0;
  std::vector<double> averages;
  std::vector<double> scores;  // of the objects that have one (a 0.00 s average has none)
  // Holds every run time of every object, in file order: ten per result, so a file of three
  // results holds 30.
  std::vector<double> seconds;
};

// What makes a line no result object; the reader adds the file and the line.
struct NotAResult {
  std::string what;
};

// The member `key` of `object` (named `prefix` + `key`), which must be there.
const json& Member(const json& object, const std::string& prefix, const char* key) {
  const auto found = object.find(key);
  // The message names the member by its full path, as in "runs[3].clock" is missing.
  if (found == object.end()) throw NotAResult{'"' + prefix + key + "\" is missing"};
  return *found;
}

void Require(bool ok, const std::string& name, std::string_view what) {
  if (!ok) throw NotAResult{'"' + name + "\" is not " + std::string(what)};
}

// A whole number from `low` to `high`, written as one with or without a fraction of 0.
bool IsWhole(const json& value, double low, double high) {
  if (!value.is_number()) return false;
  const double x = value.get<double>();
  // 3 and 3.0 pass and 2.5 does not; both bounds are inclusive.
  return x == std::floor(x) && x >= low && x <= high;
}

double Figure(const json& object, const std::string& prefix, const char* key) {
  const json& value = Member(object, prefix, key);
  Require(value.is_number() && value.get<double>() >= 0, prefix + key, "a number of 0 or more");
  return value.get<double>();
}

void String(const json& object, const std::string& prefix, const char* key) {
  Require(Member(object, prefix, key).is_string(), prefix + key, "a string");
}

// Checks that `object` is a result object as --json writes it, and adds its figures to
// `sample`.
void Take(const json& object, Sample& sample) {
  if (!object.is_object()) throw NotAResult{"not a result object"};
  String(object, "", "version");
  String(object, "", "started");
  const json& cores = Member(object, "", "cores");
  Require(IsWhole(cores, 1, 65535), "cores", "a whole number from 1 to 65535");

  const json& runs = Member(object, "", "runs");
  Require(runs.is_array() && runs.size() == kRunsPerTest, "runs", "a list of 10 runs");
  std::vector<double> seconds;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string run = "runs[" + std::to_string(i) + "]";
    Require(runs[i].is_object(), run, "an object");
    seconds.push_back(Figure(runs[i], run + ".", "seconds"));
    const json& clock = Member(runs[i], run + ".", "clock");
    // Compared as JSON values, so a string holding either word passes, and anything else, a number
    // included, fails.
    Require(clock == "time-of-day" || clock == "steady", run + ".clock",
            "\"time-of-day\" or \"steady\"");
  }

  const double average = Figure(object, "", "average");
  const json& score = Member(object, "", "score");
  Require(score.is_null() || (score.is_number() && score.get<double>() >= 0), "score",
          "a number of 0 or more or null");
  String(object, "", "bar");
  const json& grade = Member(object, "", "grade");
  Require(grade.is_null() || IsWhole(grade, 1, 7), "grade", "a whole number from 1 to 7 or null");
  const json& stats = Member(object, "", "stats");
  Require(stats.is_object(), "stats", "an object");
  for (const char* key : {"min", "median", "max", "mean", "stdev", "cv"}) {
    Figure(stats, "stats.", key);
  }
  Require(Member(object, "", "disturbed").is_boolean(), "disturbed", "true or false");
  const json& machine = Member(object, "", "machine");
  Require(machine.is_object(), "machine", "an object");
  String(machine, "machine.", "processor");
  Require(IsWhole(Member(machine, "machine.", "logical_processors"), 1, 1e9),
          "machine.logical_processors", "a whole number of 1 or more");
  const json& system = Member(object, "", "system");
  Require(system.is_array() && std::all_of(system.begin(), system.end(),
                                           [](const json& line) { return line.is_string(); }),
          "system", "a list of strings");
  const json& result_file = Member(object, "", "result_file");
  Require(result_file.is_null() || result_file.is_string(), "result_file", "a string or null");

  // Every check above has passed before this point, so a rejected object leaves `sample`
  // unchanged. The processor and cores come from the first object only.
  if (sample.results++ == 0) {
    sample.processor = machine["processor"].get<std::string>();
    sample.cores = cores.get<std::int64_t>();
  }
  sample.averages.push_back(average);
  if (!score.is_null()) sample.scores.push_back(score.get<double>());
  sample.seconds.insert(sample.seconds.end(), seconds.begin(), seconds.end());
}

// Reads the file `name`; on a fault, says so on `err` and gives nothing.
std::optional<Sample> Read(const std::string& name, std::ostream& err) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    err << "quorvel: " << name << ": cannot open: " << std::strerror(errno) << '\n';
    return std::nullopt;
  }
  Sample sample;
  sample.file = name;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Lines of spaces, tabs or carriage returns alone are skipped but still counted, so the line
    // numbers in later messages stay right.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      Take(json::parse(line), sample);
    } catch (const json::parse_error& error) {
      // error.byte gives the position within the line where parsing failed.
      err << "quorvel: " << name << ':' << number << ':' << error.byte << ": not JSON\n";
      return std::nullopt;
    } catch (const NotAResult& fault) {
      err << "quorvel: " << name << ':' << number << ": not a result: " << fault.what << '\n';
      return std::nullopt;
    }
  }
  // bad() tells a read failure apart from the end of the file, which also ends the loop.
  if (in.bad()) {
    err << "quorvel: " << name << ": cannot read: " << std::strerror(errno) << '\n';
    return std::nullopt;
  }
  if (sample.results == 0) {
    err << "quorvel: " << name << ':' << number + 1 << ": not a result: no result in the file\n";
    return std::nullopt;
  }
  return sample;
}

// Needs at least one value. The callers pass run times and averages, which every accepted file
// has, and pass scores only when there are some.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The sample standard deviation over the mean; 0 where the mean is 0 or there is one value.
double Variation(const std::vector<double>& values) {
  const double n = static_cast<double>(values.size());
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  if (values.size() < 2 || mean == 0) return 0;
  double squares = 0;
  for (double x : values) squares += (x - mean) * (x - mean);
  // Divides by n - 1: the values 1, 2 and 3 have mean 2, squares summing to 2 and a deviation of
  // 1, and so give 0.5.
  return std::sqrt(squares / (n - 1)) / mean;
}

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The characters of UTF-8 text, as a terminal counts columns for most of them.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Left(std::string_view text, std::size_t width) {
  std::string cell(text);
  // Text wider than `width` is kept whole, not cut, and gets no padding.
  cell.append(width > Width(text) ? width - Width(text) : 0, ' ');
  return cell;
}

std::string Right(std::string_view text, std::size_t width) {
  std::string cell(width > Width(text) ? width - Width(text) : 0, ' ');
  cell.append(text);
  return cell;
}

std::string PValue(const UTest& test) {
  // A p below 0.0001 is written in exponent form, as 3.2e-05. "~" marks a p-value from the normal
  // approximation.
  std::string text = test.p >= 0.0001 ? Format("%.4f", test.p) : Format("%.1e", test.p);
  return test.exact ? text : "~" + text;
}

}  // namespace

int Compare(std::span<const std::string> files, std::ostream& out, std::ostream& err) {
  if (files.empty()) {
    err << "quorvel: --compare: no result file\n";
    // Returns 2, the same status as a usage error, when there are no files or any file cannot be
    // read.
    return 2;
  }
  std::vector<Sample> samples;
  for (const std::string& file : files) {
    std::optional<Sample> sample = Read(file, err);
    if (!sample) return 2;
    samples.push_back(std::move(*sample));
  }

  std::size_t file_width = Width("file");
  for (const Sample& sample : samples) file_width = std::max(file_width, Width(sample.file));
  out << Left("file", file_width) << "  cores  average      score  median     cv    change"
      << "   p-value  significant  processor\n";
  const Sample& base = samples.front();
  // A file whose tests have no score (a 0.00 s average) shows none, and no change.
  const bool base_scored = !base.scores.empty();
  // With an unscored base, every other row shows n/a for change, though its p-value is still
  // computed from the run times.
  const double base_score = base_scored ? Median(base.scores) : 0;
  bool approximated = false;
  for (const Sample& sample : samples) {
    const bool scored = !sample.scores.empty();
    const double score = scored ? Median(sample.scores) : 0;
    std::string change = "base";
    std::string p = "-";
    std::string significant = "-";
    // The base row is found by address, so a file named twice still gets its own comparison
    // against the base.
    if (&sample != &base) {
      // Gives the change of median scores in percent: a base of 2.000 and a score of 2.100 give
      // +5.0%.
      change = scored && base_scored && base_score > 0 ? Format("%+.1f%%", (score - base_score) / base_score * 100) : "n/a";
      const UTest test = MannWhitney(base.seconds, sample.seconds);
      p = PValue(test);
      // The threshold is inclusive, so p = 0.05 counts as significant.
      significant = test.p <= kLevel ? "yes" : "no";
      approximated = approximated || !test.exact;
    }
    out << Left(sample.file, file_width) << "  " << Right(std::to_string(sample.cores), 5) << "  "
        << Right(Format("%.2f", Median(sample.averages)), 7) << "  "
        << Right(scored ? Format("%.3f", score) : "-", 9) << "  "
        << Right(Format("%.2f", Median(sample.seconds)), 6) << "  "
        << Right(Format("%.1f%%", Variation(sample.seconds) * 100), 5) << "  " << Right(change, 8)
        << "  " << Right(p, 8) << "  " << Left(significant, 11) << "  "
        << (sample.processor.empty() ? "-" : sample.processor) << '\n';
  }
  // The footnote appears only when rows were compared, and mentions the approximation only if some
  // test used it.
  if (samples.size() > 1) {
    out << "change: of the score against the first file; p-value: two-sided Mann-Whitney U test"
           " of the run times against the first file's";
    if (approximated) out << " (~: normal approximation)";
    out << "; significant where p <= 0.05\n";
  }
  return 0;
}

int Compare(std::span<const std::string> files) {
  // The table goes to standard output and the fault messages to standard error.
  return Compare(files, std::cout, std::cerr);
}

}  // namespace report
