#include "report/compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;

// A result object as --json writes it, with these run times and figures.
ordered_json Result(const std::vector<double>& seconds, double average, double score,
                    const std::string& processor = "Intel(R) Xeon(R) CPU @ 2.20GHz") {
  ordered_json runs = ordered_json::array();
  for (double s : seconds) runs.push_back({{"seconds", s}, {"clock", "time-of-day"}});
  return {{"version", "1.6"},
          {"started", "2026-12-13T18:20:05Z"},
          {"cores", 2},
          {"runs", runs},
          {"average", average},
          {"score", score},
          {"bar", "#####"},
          {"grade", 3},
          {"stats",
           {{"min", 0.68},
            {"median", 0.68},
            {"max", 0.7},
            {"mean", 0.685},
            {"stdev", 0.007},
            {"cv", 0.01}}},
          {"disturbed", false},
          {"machine", {{"processor", processor}, {"logical_processors", 2}}},
          {"system", {"line one", "line two"}},
          {"result_file", nullptr}};
}

const std::vector<double> kBaseRuns = {0.68, 0.69, 0.68, 0.70, 0.68, 0.69, 0.68, 0.68, 0.69, 0.68};
// Another ten runs of the same clock: the same values, drawn in another order and mix.
const std::vector<double> kSameClockRuns = {0.68, 0.68, 0.69, 0.68, 0.70,
                                            0.68, 0.69, 0.70, 0.68, 0.68};
// A clock 10 % slower.
const std::vector<double> kSlowerRuns = {0.75, 0.76, 0.75, 0.77, 0.75,
                                         0.76, 0.75, 0.75, 0.76, 0.75};

class CompareTest : public testing::Test {
 protected:
  // Writes `bytes` into a file of this test's own and gives its path.
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + "compare_test_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             name;
    std::ofstream(path, std::ios::binary) << bytes;
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }
  int Run(const std::vector<std::string>& files) {
    out_.str("");
    err_.str("");
    return report::Compare(files, out_, err_);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::ostringstream out_;
  std::ostringstream err_;
  std::vector<std::string> paths_;
};

GTEST_TEST_F(CompareTest, SlowerClockIsSignificantAndTheSameClockIsNot) {
  const std::string base = Put("base.jsonl", Result(kBaseRuns, 0.34, 12.345).dump() + "\n");
  const std::string same = Put("same.jsonl", Result(kSameClockRuns, 0.34, 12.345).dump() + "\n");
  const std::string slower = Put("slower.jsonl", Result(kSlowerRuns, 0.38, 11.111).dump() + "\n");
  ASSERT_EQ(Run({base, same, slower}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  const std::string pad(slower.size() - 4, ' ');
  const std::string base_pad(slower.size() - base.size(), ' ');
  const std::string same_pad(slower.size() - same.size(), ' ');
  // The slower runs lie all above the base's: p = 2 / C(20, 10).  The same clock's:
  // p counted over the splits of the tied values (tests/report/mann_whitney_test.cpp).
  EXPECT_EQ(out_.str(),
            "file" + pad +
                "  cores  average      score  median     cv    change   p-value  significant  "
                "processor\n" +
                base + base_pad +
                "      2     0.34     12.345    0.68   1.0%      base         -  -            "
                "Intel(R) Xeon(R) CPU @ 2.20GHz\n" +
                same + same_pad +
                "      2     0.34     12.345    0.68   1.2%     +0.0%    1.0000  no           "
                "Intel(R) Xeon(R) CPU @ 2.20GHz\n" +
                slower +
                "      2     0.38     11.111    0.75   0.9%    -10.0%   1.1e-05  yes          "
                "Intel(R) Xeon(R) CPU @ 2.20GHz\n"
                "change: of the score against the first file; p-value: two-sided Mann-Whitney U "
                "test of the run times against the first file's; significant where p <= 0.05\n");
}

// A test whose average was 0.00 s shows no score (null): its row has none and no change,
// and neither has a file compared with it, while its run times are still compared.
GTEST_TEST_F(CompareTest, AnUnscoredTestShowsNoScoreAndNoChange) {
  ordered_json unscored = Result(std::vector<double>(10, 0.0), 0.0, 0.0);
  unscored["score"] = nullptr;
  unscored["grade"] = nullptr;
  const std::string base = Put("base.jsonl", unscored.dump() + "\n");
  const std::string scored = Put("new.jsonl", Result(std::vector<double>(10, 0.6), 0.3, 10.0).dump());
  ASSERT_EQ(Run({base, scored}), 0) << err_.str();
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u) << out_.str();
  EXPECT_NE(lines[1].find("     0.00          -    0.00   0.0%      base "), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("     0.30     10.000    0.60   0.0%       n/a "), std::string::npos)
      << lines[2];
}

// --repeat writes several objects into one file: their runs make one sample, and the row
// shows the median of their averages and scores.  Blank lines and CR LF line ends are read.
GTEST_TEST_F(CompareTest, ObjectsOfOneFilePoolTheirRuns) {
  // Runs of 0.60 s and 0.62 s, two to one, with the scores 10, 9 and 14.
  const auto runs = [](int fast) {
    std::vector<double> seconds(10, 0.62);
    std::fill_n(seconds.begin(), fast, 0.60);
    return seconds;
  };
  const std::string base = Put("base.jsonl", Result(runs(10), 0.30, 10.0).dump() + "\r\n\r\n" +
                                                 Result(runs(0), 0.31, 9.0).dump() + "\r\n" +
                                                 Result(runs(10), 0.30, 14.0).dump() + "\r\n");
  // 13 fast runs of 20, as near to two in three as 20 runs come: p = 1.
  const std::string near = Put(
      "near.jsonl", Result(runs(7), 0.30, 10.0).dump() + "\n" + Result(runs(6), 0.30, 10.0).dump());
  // 10 of 20: with two values, p is the share of the draws of 20 of the 50 runs whose
  // count of fast ones lies as far from 12 as 10 or farther (hypergeometric): 0.3771.
  const std::string fewer = Put("fewer.jsonl", Result(runs(5), 0.30, 10.0).dump() + "\n" +
                                                   Result(runs(5), 0.30, 10.0).dump());
  ASSERT_EQ(Run({base, near, fewer}), 0) << err_.str();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 5u) << out_.str();
  EXPECT_NE(lines[1].find("     0.30     10.000    0.60   1.6%      base "), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("     0.30     10.000    0.60   1.6%     +0.0%    1.0000  no "),
            std::string::npos)
      << lines[2];
  EXPECT_NE(lines[3].find("     0.30     10.000    0.61   1.7%     +0.0%    0.3771  no "),
            std::string::npos)
      << lines[3];
}

GTEST_TEST_F(CompareTest, ManyRunsAreTestedByTheApproximation) {
  std::string base_lines;
  std::string new_lines;
  for (int i = 0; i < 4; ++i) {
    base_lines += Result(kBaseRuns, 0.34, 12.345).dump() + "\n";
    new_lines += Result(kSlowerRuns, 0.38, 11.111).dump() + "\n";
  }
  ASSERT_EQ(Run({Put("base.jsonl", base_lines), Put("new.jsonl", new_lines)}), 0) << err_.str();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u) << out_.str();
  EXPECT_NE(lines[2].find(" ~"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(" yes "), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("(~: normal approximation)"), std::string::npos) << lines[3];
}

GTEST_TEST_F(CompareTest, ProcessorLineInUtf8AndABaseScoreOfZero) {
  const std::string base =
      Put("base.jsonl", Result(kBaseRuns, 0.34, 0, "鲲鹏 920 处理器").dump() + "\n");
  const std::string other = Put("other.jsonl", Result(kSlowerRuns, 0.38, 1, "").dump() + "\n");
  ASSERT_EQ(Run({base, other}), 0) << err_.str();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].ends_with("  鲲鹏 920 处理器")) << lines[1];
  EXPECT_NE(lines[2].find("      n/a "), std::string::npos) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("  -")) << lines[2];
}

// A file that is no result file: no table, one line on standard error naming the file and
// the line, and 2; the files before it were good.
GTEST_TEST_F(CompareTest, FileThatIsNoResultFileStopsWithTwo) {
  const auto changed = [](const std::function<void(ordered_json&)>& change) {
    ordered_json result = Result(kBaseRuns, 0.34, 12.345);
    change(result);
    return result.dump() + "\n";
  };
  const std::string good = Result(kBaseRuns, 0.34, 12.345).dump() + "\n";
  struct Case {
    std::string name, bytes, error;  // error: after "quorvel: FILE:"
  };
  const std::vector<Case> cases = {
      {"empty", "", "1: not a result: no result in the file"},
      {"blank lines only", "\n \n", "3: not a result: no result in the file"},
      {"not JSON", good + "cores: 2\n", "2:1: not JSON"},
      {"cut short", good + good.substr(0, 40) + "\n", "2:41: not JSON"},
      {"a list", "[1, 2]\n", "1: not a result: not a result object"},
      {"key missing", changed([](ordered_json& r) { r.erase("runs"); }),
       "1: not a result: \"runs\" is missing"},
      {"nested key missing", changed([](ordered_json& r) { r["machine"].erase("processor"); }),
       "1: not a result: \"machine.processor\" is missing"},
      {"cores a string", changed([](ordered_json& r) { r["cores"] = "2"; }),
       "1: not a result: \"cores\" is not a whole number from 1 to 65535"},
      {"cores 0", changed([](ordered_json& r) { r["cores"] = 0; }),
       "1: not a result: \"cores\" is not a whole number from 1 to 65535"},
      {"nine runs", changed([](ordered_json& r) { r["runs"].erase(9); }),
       "1: not a result: \"runs\" is not a list of 10 runs"},
      {"run time a string", changed([](ordered_json& r) { r["runs"][3]["seconds"] = "0.68"; }),
       "1: not a result: \"runs[3].seconds\" is not a number of 0 or more"},
      {"run not an object", changed([](ordered_json& r) { r["runs"][0] = 0.68; }),
       "1: not a result: \"runs[0]\" is not an object"},
      {"unknown clock", changed([](ordered_json& r) { r["runs"][9]["clock"] = "wall"; }),
       "1: not a result: \"runs[9].clock\" is not \"time-of-day\" or \"steady\""},
      {"grade 8", changed([](ordered_json& r) { r["grade"] = 8; }),
       "1: not a result: \"grade\" is not a whole number from 1 to 7 or null"},
      {"score negative", changed([](ordered_json& r) { r["score"] = -1; }),
       "1: not a result: \"score\" is not a number of 0 or more or null"},
      {"stats without cv", changed([](ordered_json& r) { r["stats"].erase("cv"); }),
       "1: not a result: \"stats.cv\" is missing"},
      {"disturbed a number", changed([](ordered_json& r) { r["disturbed"] = 0; }),
       "1: not a result: \"disturbed\" is not true or false"},
      {"system line a number", changed([](ordered_json& r) { r["system"][1] = 2; }),
       "1: not a result: \"system\" is not a list of strings"},
      {"result file a number", changed([](ordered_json& r) { r["result_file"] = 1; }),
       "1: not a result: \"result_file\" is not a string or null"},
  };
  const std::string base = Put("base.jsonl", good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put("new.jsonl", c.bytes);
    EXPECT_EQ(Run({base, path}), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "quorvel: " + path + ":" + c.error + "\n");
  }
}

GTEST_TEST_F(CompareTest, MissingFileStopsWithTwo) {
  const std::string missing = testing::TempDir() + "compare_test_no_such_file.jsonl";
  EXPECT_EQ(Run({missing, Put("new.jsonl", Result(kBaseRuns, 0.34, 12.345).dump())}), 2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "quorvel: " + missing + ": cannot open: No such file or directory\n");
}

// The sample result file the schema's test validates is read as well.
GTEST_TEST_F(CompareTest, HandWrittenSampleIsAResultFile) {
  const std::string sample = QUORVEL_RESULT_SAMPLE;
  ASSERT_EQ(Run({sample, sample}), 0) << err_.str();
  EXPECT_EQ(Lines().size(), 4u) << out_.str();
}

}  // namespace
