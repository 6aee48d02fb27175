// The command line read in-process: what each form asks for, and what is wrong with the
// wrong ones.  (The real program's exit status and standard error: e2e/options_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "main/command_line.h"
#include "support/environment.h"

namespace {

using quorvel::Action;
using quorvel::CommandLine;
using quorvel::ReadCommandLine;

CommandLine Read(std::vector<std::string_view> args) {
  return ReadCommandLine(args);
}

// A command line as one text: the action, then the run's options or the files to compare,
// or what was wrong.
std::string Summary(const CommandLine& line) {
  switch (line.action) {
    case Action::kMenu:
      return "menu";
    case Action::kHelp:
      return "help";
    case Action::kVersion:
      return "version";
    case Action::kWrong:
      return "wrong: " + line.wrong;
    case Action::kCompare: {
      std::string text = "compare";
      for (const std::string& file : line.compare) text += " " + file;
      return text;
    }
    case Action::kRun: {
      const quorvel::RunOptions& o = line.run;
      std::string text = "run cores=";
      text += o.cores_auto ? "auto" : o.cores ? std::to_string(*o.cores) : "stored";
      text += " repeat=" + std::to_string(o.repeat);
      if (o.save) text += " save";
      if (o.json) text += " json";
      if (o.quiet) text += " quiet";
      return text;
    }
  }
  return "?";
}

GTEST_TEST(CommandLine, EachFormAndWhatIsWrongWithIt) {
  struct Case {
    std::vector<std::string_view> args;
    std::string read;
  };
  const std::vector<Case> cases{
      // Good ones.
      {{}, "menu"},
      {{"--"}, "menu"},
      {{"--run"}, "run cores=stored repeat=1"},
      {{"--run", "--cores", "4", "--save", "--json", "--quiet", "--repeat", "3"},
       "run cores=4 repeat=3 save json quiet"},
      {{"--run", "--cores=auto", "--repeat=1000"}, "run cores=auto repeat=1000"},
      {{"--cores", "65535", "--run"}, "run cores=65535 repeat=1"},
      {{"--run", "--cores", "0012"}, "run cores=12 repeat=1"},
      // The last of an option given twice counts.
      {{"--run", "--cores", "auto", "--cores", "2"}, "run cores=2 repeat=1"},
      // Abbreviations, as far as they are unambiguous.
      {{"--ru", "--cor=2", "--sa", "--j", "--q", "--rep", "5"},
       "run cores=2 repeat=5 save json quiet"},
      {{"--h"}, "help"},
      {{"--vers"}, "version"},
      {{"--compare", "base.jsonl", "new.jsonl"}, "compare base.jsonl new.jsonl"},
      {{"--compare=base.jsonl", "a.jsonl", "--", "--b.jsonl"},
       "compare base.jsonl a.jsonl --b.jsonl"},
      {{"a.jsonl", "--comp", "base.jsonl"}, "compare base.jsonl a.jsonl"},
      // --help and --version answer whatever follows them.
      {{"--version", "--help"}, "version"},
      {{"--help", "--frobnicate"}, "help"},
      {{"--run", "--help", "x"}, "help"},
      // Unknown options and arguments.
      {{"--frobnicate"}, "wrong: unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "wrong: unknown option '--frobnicate'"},
      {{"-x", "--version"}, "wrong: unknown option '-x'"},
      {{"-h"}, "wrong: unknown option '-h'"},
      {{"help"}, "wrong: unexpected argument 'help'"},
      {{"--run", "extra"}, "wrong: unexpected argument 'extra'"},
      {{"--run", "--", "--json"}, "wrong: unexpected argument '--json'"},
      {{"--run", "--re"}, "wrong: --repeat: a value is missing"},
      {{"--r"}, "wrong: option '--r' is ambiguous: --run, --repeat"},
      {{"--c=1"}, "wrong: option '--c' is ambiguous: --cores, --compare"},
      // Values missing, bad, or given where none is taken.
      {{"--run", "--cores"}, "wrong: --cores: a value is missing"},
      {{"--run", "--repeat"}, "wrong: --repeat: a value is missing"},
      {{"--compare"}, "wrong: --compare: a value is missing"},
      {{"--run", "--cores=2", "--repeat"}, "wrong: --repeat: a value is missing"},
      {{"--run", "--cores", "x"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"x\""},
      {{"--run", "--cores=0"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"0\""},
      {{"--run", "--cores=65536"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"65536\""},
      {{"--run", "--cores="},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"\""},
      {{"--run", "--cores", "-1"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"-1\""},
      {{"--run", "--cores", "+2"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"+2\""},
      {{"--run", "--cores", "AUTO"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"AUTO\""},
      // A value-taking option takes the next word, whatever it is.
      {{"--run", "--cores", "--json"},
       "wrong: --cores: expected a number from 1 to 65535 or \"auto\", got \"--json\""},
      {{"--run", "--repeat", "1001"},
       "wrong: --repeat: expected a number from 1 to 1000, got \"1001\""},
      {{"--run", "--repeat", "0"}, "wrong: --repeat: expected a number from 1 to 1000, got \"0\""},
      {{"--run", "--repeat", "2.5"},
       "wrong: --repeat: expected a number from 1 to 1000, got \"2.5\""},
      {{"--run=yes"}, "wrong: --run: takes no value"},
      {{"--run", "--json=1"}, "wrong: --json: takes no value"},
      // What goes together and what does not.
      {{"--json"}, "wrong: --json needs --run"},
      {{"--cores", "2", "--save"}, "wrong: --cores needs --run"},
      {{"--compare", "a", "b", "--run"}, "wrong: --compare goes with no other option"},
      {{"--compare", "a", "b", "--json"}, "wrong: --compare goes with no other option"},
      {{"--compare", "a"}, "wrong: --compare: expected BASE and at least one NEW result file"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string_view a : c.args) args.append(a).append(" ");
    SCOPED_TRACE(args);
    EXPECT_EQ(Summary(Read(c.args)), c.read);
  }
}

// Windows keeps its own spelling of help, as an option only.
GTEST_TEST(CommandLine, TheHostsOwnHelp) {
  const bool windows = testing_support::HostIsWindows();
  EXPECT_EQ(Summary(Read({"/?"})), windows ? "help" : "wrong: unexpected argument '/?'");
  EXPECT_EQ(Summary(Read({"--", "/?"})), "wrong: unexpected argument '/?'");
}

// Reading again starts afresh: what an earlier reading left in getopt_long's state
// changes nothing.
GTEST_TEST(CommandLine, ReadingAgainStartsAfresh) {
  EXPECT_EQ(Summary(Read({"--run", "-x"})), "wrong: unknown option '-x'");
  EXPECT_EQ(Summary(Read({"--run", "--json"})), "run cores=stored repeat=1 json");
  EXPECT_EQ(Summary(Read({"--run", "a", "b"})), "wrong: unexpected argument 'a'");
  EXPECT_EQ(Summary(Read({"--run"})), "run cores=stored repeat=1");
}

}  // namespace
