#include "cmd/interpreter.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "cmd/commands.h"
#include "host/codes.h"
#include "host/encoding.h"
#include "host/file.h"
#include "host/host.h"
#include "host/posix/paths.h"
#include "quorvel_texts.h"
#include "rt/runerror.h"

namespace quorvel::cmd {
namespace {

// Batch files calling batch files: deeper than this is taken for endless recursion.
constexpr int kMaxDepth = 32;

class ConsoleOutput final : public Output {
 public:
  // A console that takes no more ends the program with the run-time error stop.
  void Write(std::string_view gbk) override {
    if (const int err = host::Current().Write(gbk); err != 0) rt::RunError(err);
  }
};

// The file of a redirection, open while its command runs.  ">" rewrites it, which a
// hidden or system file refuses (see host::File::Create); ">>" appends to it,
// creating it when it is missing, which such a file allows, as on Windows (see
// host::File::Append).  A read-only file refuses both, to every user.
class RedirectOutput final : public Output {
 public:
  // 0 or an error number.
  int Open(const Redirect& redirect) {
    return redirect.mode == Redirect::Mode::kTruncate ? host::File::Create(redirect.target, file_)
                                                      : host::File::Append(redirect.target, file_);
  }

  void Write(std::string_view gbk) override {
    if (file_.IsOpen()) failed_ = failed_ || file_.Write(gbk) != 0;
  }

  // Closes the file; false when a write or the close failed.
  bool Close() {
    if (file_.IsOpen() && file_.Close() != 0) failed_ = true;
    return !failed_;
  }

 private:
  host::File file_;
  bool failed_ = false;
};

// The lines of a batch file: split at CR LF, a lone LF or a lone CR; Ctrl-Z ends it.
std::vector<std::string> BatchLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// One command the interpreter knows: its names and what runs it, with the output of the
// line (the console or its redirection).
struct Command {
  std::array<std::string_view, 2> names;  // the name, and another one or none
  int (*run)(Interpreter& interpreter, Output& out, const BatchLine& line);
};

constexpr Command kCommands[] = {
    {{"echo"},
     [](Interpreter& i, Output& out, const BatchLine& line) {
       return Echo(out, i.echo, line.separator, line.text);
     }},
    {{"title"}, [](Interpreter&, Output&, const BatchLine& line) { return Title(line.text); }},
    {{"del", "erase"}, [](Interpreter&, Output&, const BatchLine& line) { return Del(line.text); }},
    {{"attrib"},
     [](Interpreter&, Output& out, const BatchLine& line) { return Attrib(out, line.text); }},
    {{"systeminfo"}, [](Interpreter&, Output& out, const BatchLine&) { return SystemInfo(out); }},
    {{"call"}, [](Interpreter& i, Output&, const BatchLine& line) { return i.Call(line.text); }},
};

// The command called `name` (in any case); nullptr for none.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    for (const std::string_view known : command.names) {
      if (!known.empty() && SameName(name, known)) return &command;
    }
  }
  return nullptr;
}

// The prompt an echoed batch line follows: the current folder and ">".
std::string Prompt() {
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  return host::Utf8ToGbk(ec ? std::string() : here.string()) + std::string(txt::CMD_PROMPT_END);
}

}  // namespace

Output& Console() {
  static ConsoleOutput console;
  return console;
}

void Complain(std::string_view message, std::string_view detail) {
  std::string text(message);
  text += detail;
  text += "\r\n";
  Console().Write(text);
}

int Interpreter::RunLine(std::string_view line) {
  return Run(ParseBatchLine(line));
}

int Interpreter::Run(const BatchLine& line) {
  if (line.comment || line.name.empty()) return 0;

  RedirectOutput file;
  Output* const outer = out_;
  if (line.redirect.mode != Redirect::Mode::kNone) {
    if (line.redirect.target.empty()) {
      Complain(txt::CMD_NO_FILE);
      return 1;
    }
    if (const int err = file.Open(line.redirect); err != 0) {
      Complain(err == host::kPathNotFound ? txt::CMD_PATH_MISSING : txt::CMD_ACCESS_DENIED);
      return 1;
    }
    out_ = &file;
  }

  const Command* const command = FindCommand(line.name);
  int status = command != nullptr ? command->run(*this, *out_, line) : Unknown(line.name);

  out_ = outer;
  if (!file.Close() && status == 0) status = 1;
  return status;
}

// call FILE runs a batch file; call with anything that is not a file runs it as a
// command line, so "call missing.bat" gets the message for an unknown command.
int Interpreter::Call(std::string_view text) {
  const std::vector<std::string> words = SplitWords(text);
  if (words.empty() || words[0].empty()) return 0;
  if (words[0][0] == ':') return 1;  // calling a label needs a batch file's labels
  std::string path;
  std::error_code ec;
  if (posix::HostPath(words[0], path) == 0 && std::filesystem::is_regular_file(path, ec)) {
    return RunBatch(words[0]);
  }
  return RunLine(text);
}

int Interpreter::RunBatch(std::string_view name) {
  if (depth_ >= kMaxDepth) {
    Complain(txt::CMD_TOO_DEEP);
    return 1;
  }
  host::File file;
  if (const int err = host::File::OpenRead(name, file); err != 0) {
    Complain(err == host::kPathNotFound ? txt::CMD_PATH_MISSING : txt::CMD_ACCESS_DENIED);
    return 1;
  }
  // A batch file is read whole before its first line runs: one whose read fails runs no
  // line at all, rather than the part that was read.
  std::string text;
  char buffer[4096];
  for (std::size_t got = 1; got > 0;) {
    if (file.Read(buffer, got) != 0) {
      Complain(txt::CMD_READ_FAULT);
      return 1;
    }
    text.append(buffer, got);
  }
  file.Close();

  ++depth_;
  int status = 0;
  for (const std::string& raw : BatchLines(text)) {
    const BatchLine line = ParseBatchLine(raw);
    if (echo && !line.quiet && !line.comment && !line.name.empty()) {
      std::string_view shown = raw;
      while (!shown.empty() && (shown.front() == ' ' || shown.front() == '\t'))
        shown.remove_prefix(1);
      out_->Write("\r\n" + Prompt() + std::string(shown) + "\r\n");
    }
    status = Run(line);
  }
  --depth_;
  return status;
}

int Main(std::span<const std::string_view> args) {
  std::size_t at = 0;
  while (at < args.size() && !SameName(args[at], "/c")) ++at;
  if (at == args.size()) {
    Complain(txt::CMD_USAGE);
    return 1;
  }
  std::string line;
  for (std::size_t i = at + 1; i < args.size(); ++i) {
    if (i > at + 1) line += ' ';
    line += args[i];
  }
  Interpreter interpreter;
  return interpreter.RunLine(line);
}

}  // namespace quorvel::cmd
