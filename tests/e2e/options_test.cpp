// The command-line options of both programs: answered on standard output, with nothing
// on the terminal (no title, so no interpreter ran) and no file made; a wrong command line
// is told on standard error, with exit status 2, and nothing runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PtyProcess;

struct Answer {
  std::string status_and_output;  // "status|standard output|terminal"
  std::vector<fs::path> made;     // what the run left in its home folder
};

// Runs `program` of the build with `args` in a terminal, its home and current folder
// empty, standard input closed.
Answer RunWith(const std::string& program, std::vector<std::string> args) {
  const std::string home = testing_support::MakeTempDir();
  PtyProcess p({.program = testing_support::BinaryDir() + "/" + program,
                .args = std::move(args),
                .env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/xdg", "LC_ALL=C.UTF-8"},
                .cwd = home,
                .close_stdin = true});
  const int status = p.Wait(30s);
  Answer answer{std::to_string(status) + "|" + p.standard_output() + "|" + p.terminal(), {}};
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    answer.made.push_back(entry.path().lexically_relative(home));
  }
  fs::remove_all(home);
  return answer;
}

struct Case {
  std::string program;
  std::vector<std::string> args;
  std::string starts;  // what standard output begins with
  std::string holds;   // and holds further on
};

GTEST_TEST(Options, AnswerOnStandardOutputAndTouchNothing) {
  const std::string version(testing_support::kVersion);
  const std::vector<Case> cases{
      {"quorvel", {"--version"}, "quorvel " + version + "\n", ""},
      {"quorvel", {"--help"}, "Usage: quorvel [--help | --version]\n", "\nManual: man quorvel"},
      // The first option asked for is answered, whatever follows it.
      {"quorvel", {"--version", "--help", "extra"}, "quorvel " + version + "\n", ""},
      {"quorvel", {"--he", "--run"}, "Usage: quorvel [--help | --version]\n", "  --run "},
      {"quorvel-cmd", {"--version"}, "quorvel-cmd " + version + "\n", ""},
      {"quorvel-cmd", {"--help"}, "Usage: quorvel-cmd /c COMMAND LINE\n", "man quorvel-cmd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args.front());
    const Answer answer = RunWith(c.program, c.args);
    const std::string expected_start = "0|" + c.starts;
    ASSERT_EQ(answer.status_and_output.substr(0, expected_start.size()), expected_start)
        << answer.status_and_output;
    EXPECT_NE(answer.status_and_output.find(c.holds), std::string::npos);
    EXPECT_TRUE(answer.status_and_output.ends_with("\n|")) << answer.status_and_output;
    EXPECT_EQ(answer.made, std::vector<fs::path>{});
  }
  // The version line is one line.
  EXPECT_EQ(RunWith("quorvel", {"--version"}).status_and_output, "0|quorvel " + version + "\n|");
}

// A wrong command line: one line on standard error (the terminal here) that says what
// was wrong, one that points to --help, status 2, and nothing made or run.
GTEST_TEST(Options, AWrongCommandLineStopsWith2) {
  struct Wrong {
    std::vector<std::string> args;
    std::string what;
  };
  const std::vector<Wrong> cases{
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-h"}, "unknown option '-h'"},
      {{"help"}, "unexpected argument 'help'"},
      {{"--run", "--", "--json"}, "unexpected argument '--json'"},
      {{"--r"}, "option '--r' is ambiguous: --run, --repeat"},
      {{"--run", "--cores"}, "--cores: a value is missing"},
      {{"--run", "--cores", "x"},
       "--cores: expected a number from 1 to 65535 or \"auto\", got \"x\""},
      {{"--run", "--repeat=0"}, "--repeat: expected a number from 1 to 1000, got \"0\""},
      {{"--run=1"}, "--run: takes no value"},
      {{"--save"}, "--save needs --run"},
  };
  for (const Wrong& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Answer answer = RunWith("quorvel", c.args);
    EXPECT_EQ(answer.status_and_output,
              "2||quorvel: " + c.what + "\r\nTry 'quorvel --help' for more information.\r\n");
    EXPECT_EQ(answer.made, std::vector<fs::path>{});
  }
}

// "--" alone ends the options before any: the program runs as without arguments.
GTEST_TEST(Options, OptionsEndedAtOnceRunTheProgramAsWithout) {
  const Answer plain = RunWith("quorvel", {});
  ASSERT_NE(plain.made, std::vector<fs::path>{});  // it ran: drive C was made
  const Answer with = RunWith("quorvel", {"--"});
  EXPECT_EQ(with.status_and_output, plain.status_and_output);
  EXPECT_EQ(with.made, plain.made);
  // quorvel-cmd looks at its first argument only: the line after /c is the command's.
  const Answer echo = RunWith("quorvel-cmd", {"/c", "echo", "--version"});
  EXPECT_EQ(echo.status_and_output, "0||--version\r\r\n");  // the terminal adds a CR
}

}  // namespace
