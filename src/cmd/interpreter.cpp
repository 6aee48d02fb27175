#include "cmd/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cmd/commands.h"
#include "host/encoding.h"
#include "host/file.h"
#include "host/host.h"
#include "host/posix/attributes.h"
#include "host/posix/paths.h"
#include "quorvel_texts.h"
#include "rt/runerror.h"

namespace quorvel::cmd {
namespace {

// Batch files calling batch files: deeper than this is taken for endless recursion.
constexpr int kMaxDepth = 32;

class ConsoleOutput final : public Output {
 public:
  void Write(std::string_view gbk) override { rt::host().Write(gbk); }
};

// The file of a redirection, open while its command runs.  ">" creates or truncates
// it, which a hidden or system file refuses (see rt::File::Create); ">>" appends to it,
// creating it when it is missing, which such a file allows, as on Windows.  A read-only
// file refuses both, to every user.
class RedirectOutput final : public Output {
 public:
  RedirectOutput() = default;
  ~RedirectOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  RedirectOutput(const RedirectOutput&) = delete;
  RedirectOutput& operator=(const RedirectOutput&) = delete;

  // 0 or an error number.
  int Open(const Redirect& redirect) {
    if (redirect.mode == Redirect::Mode::kTruncate) return rt::File::Create(redirect.target, file_);
    std::string path;
    if (const int err = posix::HostPath(redirect.target, path); err != 0) return err;
    if (posix::IsReadOnly(path)) return rt::kAccessDenied;
    // Not waiting for a pipe's reader; anything but a plain file is refused.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0666);
    if (fd_ < 0) return posix::WindowsError(errno, path);
    struct stat st;
    const int status = fcntl(fd_, F_GETFL);
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
      ::close(std::exchange(fd_, -1));
      return rt::kAccessDenied;
    }
    return 0;
  }

  void Write(std::string_view gbk) override {
    if (file_.IsOpen()) {
      failed_ = failed_ || file_.Write(gbk) != 0;
      return;
    }
    while (!gbk.empty() && fd_ >= 0) {
      const ssize_t n = ::write(fd_, gbk.data(), gbk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        return;
      }
      gbk.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Closes the file; false when a write or the close failed.
  bool Close() {
    if (file_.IsOpen() && file_.Close() != 0) failed_ = true;
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) failed_ = true;
    return !failed_;
  }

 private:
  rt::File file_;
  int fd_ = -1;
  bool failed_ = false;
};

void Complain(std::string_view message) {
  std::string text(message);
  text += "\r\n";
  Console().Write(text);
}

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

// The prompt an echoed batch line follows: the current folder and ">".
std::string Prompt() {
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  return rt::Utf8ToGbk(ec ? std::string() : here.string()) + std::string(txt::CMD_PROMPT_END);
}

}  // namespace

Output& Console() {
  static ConsoleOutput console;
  return console;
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
      Complain(err == rt::kPathNotFound ? txt::CMD_PATH_MISSING : txt::CMD_ACCESS_DENIED);
      return 1;
    }
    out_ = &file;
  }

  int status;
  const std::string& name = line.name;
  if (SameName(name, "echo")) {
    status = Echo(*out_, echo, line.separator, line.text);
  } else if (SameName(name, "title")) {
    status = Title(line.text);
  } else if (SameName(name, "del") || SameName(name, "erase")) {
    status = Del(line.text);
  } else if (SameName(name, "attrib")) {
    status = Attrib(*out_, line.text);
  } else if (SameName(name, "systeminfo")) {
    status = SystemInfo(*out_);
  } else if (SameName(name, "call")) {
    status = Call(line.text);
  } else {
    status = Unknown(name);
  }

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
  rt::File file;
  if (const int err = rt::File::OpenRead(name, file); err != 0) {
    Complain(err == rt::kPathNotFound ? txt::CMD_PATH_MISSING : txt::CMD_ACCESS_DENIED);
    return 1;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t got = 0; file.Read(buffer, got) == 0 && got > 0;) text.append(buffer, got);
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
