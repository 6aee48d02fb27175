/*
 * Turns the program's arguments into one CommandLine and acts on it. ReadCommandLine copies the
 * words into an argv for getopt_long and turns the host's help spelling into --help. It then walks
 * the options: --help and --version return at once, a bad option or value returns a kWrong line
 * with its message, and the other options fill RunOptions or the --compare base. The words left
 * over then decide between a comparison, a run and the menu. AnswerCommandLine dispatches on the
 * resulting Action.
 */
#include "main/command_line.h"

#include <getopt.h>

#include <array>
#include <cstdint>

#include "host/options.h"
#include "main/options.h"
#include "main/usage.h"
#include "quorvel_texts.h"
#include "report/compare.h"

namespace quorvel {
namespace {

// getopt_long's codes of the long options: above every character.
enum Code : int { kRun = 256, kCores, kSave, kJson, kQuiet, kRepeat, kCompare, kHelp, kVersion };

// The all-null last entry ends the table for getopt_long; LongName, TakesValue and WhatIsWrongWith
// skip it by its null name.
constexpr std::array<option, 10> kOptions{{
    {"run", no_argument, nullptr, kRun},
    {"cores", required_argument, nullptr, kCores},
    {"save", no_argument, nullptr, kSave},
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, kQuiet},
    {"repeat", required_argument, nullptr, kRepeat},
    {"compare", required_argument, nullptr, kCompare},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
}};

std::string Quoted(std::string_view text, char quote) {
  std::string quoted(1, quote);
  quoted += text;
  quoted += quote;
  return quoted;
}

// Gives the full name of the option whose code is `code`, so a message names it as declared even
// where the user abbreviated it ("--sa" gives --save). Gives an empty string for a code in no
// entry.
std::string LongName(int code) {
  for (const option& o : kOptions) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return {};
}

bool TakesValue(int code) {
  for (const option& o : kOptions) {
    if (o.name != nullptr && o.val == code) return o.has_arg != no_argument;
  }
  return false;
}

// `text` as a whole number from 1 to `most`: decimal digits alone.
std::optional<std::uint32_t> NumberUpTo(std::string_view text, std::uint32_t most) {
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checking against `most` after each digit keeps the value small: with most 65535 it never
    // passes 655359, and "65536" fails at its fifth digit. Leading zeros are taken, so "007" gives
    // 7.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > most) return std::nullopt;
  }
  // Digits that add up to zero, such as "0" or "000", fall below the range.
  if (value == 0) return std::nullopt;
  return value;
}

// What is wrong with the option word `word` that getopt_long did not take: a name that
// begins several options, or none.
std::string WhatIsWrongWith(std::string_view word) {
  if (!word.starts_with("--")) {
    return std::string(txt::USAGE_UNKNOWN) + Quoted(word, '\'');
  }
  // Takes the name between "--" and any '='. With no '=', find gives npos and substr takes the
  // whole rest.
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::string matches;
  for (const option& o : kOptions) {
    if (o.name == nullptr || !std::string_view(o.name).starts_with(name)) continue;
    if (!matches.empty()) matches += ", ";
    matches += "--";
    matches += o.name;
  }
  // Two or more prefix matches make the name ambiguous, as "--r" matches --run and --repeat. An
  // empty name, as in "--=x", matches every option but is reported as unknown.
  if (!name.empty() && matches.find(',') != std::string::npos) {
    return std::string(txt::USAGE_AMBIGUOUS_PRE) + Quoted(word.substr(0, word.find('=')), '\'') +
           std::string(txt::USAGE_AMBIGUOUS_POST) + matches;
  }
  return std::string(txt::USAGE_UNKNOWN) + Quoted(word.substr(0, word.find('=')), '\'');
}

CommandLine Wrong(std::string what) {
  CommandLine line;
  line.action = Action::kWrong;
  line.wrong = std::move(what);
  return line;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> args) {
  // getopt_long reorders its words: it gets copies.  The host's own spelling of help
  // ("/?" on Windows) is an option as well, before "--".
  std::vector<std::string> words{"quorvel"};
  bool ended = false;
  for (const std::string_view arg : args) {
    std::string word(arg);
    // Once "--" is seen, later words pass unchanged, so a help spelling after it stays a plain
    // argument. "--" itself is kept for getopt_long to end the options.
    if (word == "--") ended = true;
    if (!ended && word != "--help" && host::AsksForHelp(word)) word = "--help";
    words.push_back(std::move(word));
  }
  std::vector<char*> argv;
  // These pointers point into the strings of `words`, which is not changed afterwards, so they
  // stay valid while getopt_long reorders them.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine line;
  bool run = false;
  std::optional<std::string> base;
  std::string first_of_run;  // the first option given that belongs to --run
  // Keeps only the first run option seen, so the later message names the option the user wrote
  // first.
  const auto of_run = [&](int code) {
    if (first_of_run.empty()) first_of_run = LongName(code);
  };
  optind = 0;  // starts afresh, also where an earlier reading changed getopt's state
  opterr = 0;  // the messages are ours
  for (;;) {
    // The leading ':' in an otherwise empty short-option string makes a missing value come back as
    // ':' rather than '?'. With GNU permutation, the words that are no options end up from optind
    // on.
    const int code = getopt_long(argc, argv.data(), ":", kOptions.data(), nullptr);
    if (code == -1) break;
    // This is the word getopt_long last stepped past, or empty where optind lies outside the
    // words. It names an option getopt_long could not identify.
    const std::string_view word = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    switch (code) {
      case kHelp:
        line.action = Action::kHelp;
        return line;
      case kVersion:
        line.action = Action::kVersion;
        return line;
      case kRun:
        run = true;
        break;
      case kCores: {
        const std::string_view value = optarg;
        // The later of several --cores wins: auto clears a number given before it, and a number
        // clears auto.
        if (value == "auto") {
          line.run.cores_auto = true;
          line.run.cores.reset();
        } else if (const auto n = NumberUpTo(value, 65535)) {
          line.run.cores_auto = false;
          line.run.cores = static_cast<std::uint16_t>(*n);
        } else {
          return Wrong("--cores" + std::string(txt::USAGE_CORES_EXPECTED) + Quoted(value, '"'));
        }
        of_run(code);
        break;
      }
      case kRepeat: {
        const std::string_view value = optarg;
        const auto n = NumberUpTo(value, kMostRepeats);
        if (!n) {
          return Wrong("--repeat" + std::string(txt::USAGE_REPEAT_EXPECTED) + Quoted(value, '"'));
        }
        line.run.repeat = static_cast<std::uint16_t>(*n);
        of_run(code);
        break;
      }
      case kSave:
        line.run.save = true;
        of_run(code);
        break;
      case kJson:
        line.run.json = true;
        of_run(code);
        break;
      case kQuiet:
        line.run.quiet = true;
        of_run(code);
        break;
      case kCompare:
        // --compare is no run option: it is kept apart and checked against them after the loop. A
        // second --compare replaces the first.
        base = optarg;
        break;
      case ':':
        // A value missing at the end; or (where getopt_long says so) one given to an
        // option that takes none.
        if (optopt >= kRun && !TakesValue(optopt)) {
          return Wrong(LongName(optopt) + std::string(txt::USAGE_TAKES_NO_VALUE));
        }
        return Wrong((optopt >= kRun ? LongName(optopt) : std::string(word)) +
                     std::string(txt::USAGE_NEEDS_VALUE));
      default:
        // Where optopt is a long option's code, getopt_long refused a value given to it. A nonzero
        // optopt below kRun is an unknown short option. An optopt of 0 leaves only the word to
        // tell an unknown name from an ambiguous one.
        if (optopt >= kRun) return Wrong(LongName(optopt) + std::string(txt::USAGE_TAKES_NO_VALUE));
        if (optopt != 0)
          return Wrong(WhatIsWrongWith(std::string("-") + static_cast<char>(optopt)));
        return Wrong(WhatIsWrongWith(word));
    }
  }
  // What getopt_long left, in their order: the words that are no options.
  const std::vector<std::string> rest(argv.begin() + optind, argv.end() - 1);

  if (base) {
    // --compare together with --run or any run option is refused before the files are looked at.
    if (run || !first_of_run.empty()) return Wrong(std::string(txt::USAGE_COMPARE_ALONE));
    if (rest.empty()) return Wrong(std::string(txt::USAGE_COMPARE_NEW));
    line.action = Action::kCompare;
    line.compare.push_back(*base);
    // Puts the base first, then every leftover word in command-line order.
    line.compare.insert(line.compare.end(), rest.begin(), rest.end());
    return line;
  }
  if (!rest.empty()) return Wrong(std::string(txt::USAGE_UNEXPECTED) + Quoted(rest.front(), '\''));
  // For example, "--save" alone is refused, and the message names --save.
  if (!run && !first_of_run.empty()) return Wrong(first_of_run + std::string(txt::USAGE_NEEDS_RUN));
  if (run) line.action = Action::kRun;
  return line;
}

std::optional<int> AnswerCommandLine(std::span<const std::string_view> args) {
  const CommandLine line = ReadCommandLine(args);
  switch (line.action) {
    case Action::kMenu:
      return std::nullopt;
    case Action::kHelp:
      return AnswerHelp();
    case Action::kVersion:
      return AnswerVersion();
    case Action::kWrong:
      return UsageError(line.wrong);
    case Action::kRun:
      return RunUnattended(line.run);
    case Action::kCompare:
      return report::Compare(line.compare);
  }
  return std::nullopt;
}

}  // namespace quorvel
