// The POSIX host: the controlling terminal as the console, the local clock, and
// quorvel-cmd in place of the Windows command interpreter, run in a scratch folder.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/encoding.h"
#include "host/host.h"
#include "host/line_splitter.h"
#include "host/posix/attributes.h"
#include "host/posix/escapes.h"
#include "host/posix/executable.h"
#include "host/posix/fd.h"
#include "host/posix/locale.h"
#include "host/posix/paths.h"
#include "host/posix/scratch.h"
#include "host/posix/signals.h"
#include "quorvel_texts.h"

extern char** environ;

// Times are 64 bits wide, on a 32-bit Linux too (built there with _TIME_BITS=64): the
// clocks read right past January 2038.
static_assert(sizeof(time_t) == 8);

namespace posix {
namespace {

// Waits until `fd` is ready for `events`, for a descriptor that another program left in
// non-blocking mode.
void AwaitReady(int fd, short events) {
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

// Writes all of `bytes` to `fd`; false on a failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (WouldBlock(errno)) {
        AwaitReady(fd, POLLOUT);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// An object of posix_spawn's, T, made by Init and given back by Destroy when it goes: the
// file actions and the attributes of a child to spawn.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() : ok_(Init(&object_) == 0) {}
  ~SpawnObject() {
    if (ok_) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  bool ok() const { return ok_; }
  T* get() { return &object_; }

 private:
  T object_;
  bool ok_;
};
using SpawnActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                 posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// Whether the console `fd` takes control sequences: a terminal, and not one that
// declares itself unable to (TERM=dumb).  A file or a pipe gets the text alone.
bool TakesControls(int fd) {
  const char* term = std::getenv("TERM");
  return isatty(fd) == 1 && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

// The window title as the end step needs it: the console it was saved on, once saved.
volatile sig_atomic_t title_console = -1;

// The end step: gives the window title saved back.  Async-signal-safe; once.
void GiveTitleBack(int) {
  const int console = title_console;
  if (console < 0) return;
  title_console = -1;
  WriteAll(console, kTitleRestore);
}

// The interpreter running, for the end step; 0 when none is.
volatile sig_atomic_t child = 0;

// The end step at a signal: the interpreter, which may be writing in the scratch folder,
// gets the signal too (a terminal gives it to both already) and is waited for.  A child
// already waited for is no longer ours, and is left alone.  Async-signal-safe.
void EndChild(int signal) {
  const pid_t pid = child;
  if (signal == 0 || pid <= 0) return;
  int status;
  if (waitpid(pid, &status, WNOHANG) != 0) return;
  kill(pid, signal);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The reason, in the program's words, that a scratch folder could not be made with
// `err` (an errno value; 0 for a place that is not the user's alone).
std::string ScratchReason(int err) {
  switch (err) {
    case 0:
    case ELOOP:
      return std::string(txt::SCRATCH_NOT_PRIVATE);
    case EACCES:
    case EPERM:
      return std::string(txt::SCRATCH_ACCESS_DENIED);
    case EROFS:
      return std::string(txt::SCRATCH_READ_ONLY);
    case ENOSPC:
    case EDQUOT:
      return std::string(txt::SCRATCH_DISK_FULL);
    case ENOENT:
    case ENOTDIR:
      return std::string(txt::SCRATCH_PATH_MISSING);
    case ENAMETOOLONG:
      return std::string(txt::SCRATCH_NAME_TOO_LONG);
    default:
      return std::string(txt::SCRATCH_ERROR_PRE) + std::to_string(err) +
             std::string(txt::SCRATCH_ERROR_POST);
  }
}

// The environment of the interpreter: this program's, where its folders are absolute.
// A relative HOME or XDG_DATA_HOME, which the interpreter would take from the scratch
// folder, is replaced by the home folder in use (or left out where there is none):
// both programs find the same drive C.  Empty where the environment needs no change.
std::vector<std::string> ChildEnvironment() {
  const auto relative = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && value[0] != '/';
  };
  if (!relative("HOME") && !relative("XDG_DATA_HOME")) return {};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting = *entry;
    if (setting.starts_with("HOME=") || setting.starts_with("XDG_DATA_HOME=")) continue;
    env.emplace_back(setting);
  }
  if (const std::string home = HomeFolder(); !home.empty()) env.push_back("HOME=" + home);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    env.push_back(std::string("XDG_DATA_HOME=") + xdg);
  }
  return env;
}

class PosixHost final : public host::Host {
 public:
  PosixHost() {
    // A vanished reader must come back as a failed write, not kill the program.
    IgnoreWriteSignals();
    tty_.reset(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
    out_ = tty_.valid() ? tty_.get() : STDERR_FILENO;
    gbk_ = TerminalTakesGbk();
    controls_ = TakesControls(out_);
  }
  // The normal end: the end steps (the scratch folder removed, the title given back).
  ~PosixHost() override { RunEndSteps(); }
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  int Write(std::string_view gbk) override {
    const bool ok = gbk_ ? WriteAll(out_, gbk) : WriteAll(out_, host::GbkToUtf8(gbk));
    return ok ? 0 : host::kDiskWriteError;
  }

  std::optional<std::string> ReadLine() override {
    for (;;) {
      if (auto line = input_.TakeLine()) return line;
      if (input_ended_) return input_.TakeRest();
      char buffer[4096];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        input_.Append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && WouldBlock(errno)) {
        AwaitReady(STDIN_FILENO, POLLIN);
      } else if (n == 0 || errno != EINTR) {
        input_ended_ = true;
      }
    }
  }

  int ClearScreen() override { return controls_ ? Write(kClearScreen) : 0; }

  // The text goes into an escape sequence: a control byte in it could end the sequence
  // early and start another, so control bytes are left out.
  int SetTitle(std::string_view gbk) override {
    if (!controls_) return 0;
    std::string sequence(kTitleBegin);
    for (const char c : gbk) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= ' ' && b != 0x7F) sequence.push_back(c);
    }
    sequence += kTitleEnd;
    return Write(sequence);
  }

  host::TimeOfDay Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint16_t>(ts.tv_nsec / 10000000)};
  }

  std::int64_t SteadyMilliseconds() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
  }

  void Sleep(std::uint32_t milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  // Saves the title on the terminal's stack; the end step gives it back.
  void KeepTitle() override {
    if (!controls_ || title_kept_) return;
    title_kept_ = true;
    if (Write(kTitleSave) != 0) return;
    AtEnd(EndStep::kTitle, GiveTitleBack);
    CatchEndSignals();
    title_console = out_;
  }

  // The command interpreter is quorvel-cmd beside this executable, whatever `program`
  // names.  The argument string goes over as "/c" and the rest of the line as one
  // argument, so that its blanks arrive as they were.  The child shares the console;
  // its standard output goes nowhere, because this program's standard output carries
  // nothing but its own error report.  It starts in the scratch folder, through the
  // folder's descriptor, made again where it was removed; with the folders of the
  // environment absolute (ChildEnvironment).  A child that cannot be started is not
  // reported, unless memory was short (ENOMEM); where this executable's folder cannot be
  // told, or no scratch folder can be made, none is started.
  int RunInterpreter(std::string_view, std::string_view arguments) override {
    if (!interpreter_) {
      const std::string folder = ExecutableFolder();
      interpreter_ = folder.empty() ? "" : folder + "quorvel-cmd";
    }
    if (interpreter_->empty()) return 0;
    ScratchFailure failure;
    if (!MakeScratch(failure)) return 0;
    const std::shared_ptr<const Fd> scratch = ScratchDescriptor();
    std::string first(arguments), rest;
    if (const auto blank = first.find(' '); blank != std::string::npos) {
      rest = first.substr(blank + 1);
      first.resize(blank);
    }
    std::vector<char*> argv{interpreter_->data(), first.data()};
    if (!rest.empty()) argv.push_back(rest.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& setting : env) envp.push_back(setting.data());
    envp.push_back(nullptr);

    SpawnActions actions;
    if (!actions.ok()) return 0;
    if (posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
        ENOMEM) {
      return host::kNotEnoughMemory;
    }
    posix_spawn_file_actions_addfchdir_np(actions.get(), scratch->get());
    // The child starts with the signals of a failed write as the system has them, not
    // ignored as they are here, and with none held back.
    SpawnAttributes attributes;
    if (!attributes.ok()) return 0;
    const sigset_t default_signals = WriteSignals();
    posix_spawnattr_setsigdefault(attributes.get(), &default_signals);
    AtEnd(EndStep::kChild, EndChild);
    pid_t pid;
    int err;
    {
      // No end signal between the child's start and its noting for the end step.
      const HoldEndSignals hold;
      posix_spawnattr_setsigmask(attributes.get(), &hold.previous());
      posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      err = posix_spawn(&pid, interpreter_->c_str(), actions.get(), attributes.get(), argv.data(),
                        env.empty() ? environ : envp.data());
      if (err == 0) child = pid;
    }
    if (err != 0) return err == ENOMEM ? host::kNotEnoughMemory : 0;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child = 0;
    return 0;
  }

  // Where no scratch folder can be made, one line on the console says which folder and
  // why, before the program stops.
  int ScratchFolder(std::string& folder) override {
    ScratchFailure failure;
    if (!MakeScratch(failure)) {
      Write(std::string(txt::SCRATCH_FAILED_PRE) + host::Utf8ToGbk(failure.place) +
            std::string(txt::SCRATCH_FAILED_MID) + ScratchReason(failure.err) + "\r\n");
      return host::kAccessDenied;
    }
    folder = host::kScratchDrive;
    return 0;
  }

  // The report, then the end steps, then the end.
  [[noreturn]] void Stop(int code, std::span<const std::string> report) override {
    WriteAll(STDOUT_FILENO, host::ReportText(report));
    RunEndSteps();
    _exit(code);
  }

  // An advisory lock (flock) on "drive_c.lock" beside the drive-C folder, where no
  // "c:\" name reaches it.  Every instance opens the file for itself, so the lock goes
  // with the instance when it ends, however it ends; the command interpreter it runs
  // does not inherit it.
  void LockDrive() override {
    if (lock_.valid()) return;
    std::string drive;                         // the drive-C folder and a slash
    if (HostPath("c:\\", drive) != 0) return;  // makes the folders
    drive.pop_back();
    lock_.reset(::open((drive + ".lock").c_str(), O_RDONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
    if (!lock_.valid()) return;
    while (flock(lock_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }

  void UnlockDrive() override { lock_.reset(); }

  bool IsHiddenOrSystem(std::string_view name) override {
    Location where;
    return HostLocation(name, where) == 0 && (GetAttributes(where) & (kHidden | kSystem)) != 0;
  }

 private:
  Fd tty_;
  int out_ = STDERR_FILENO;
  bool gbk_ = false;
  bool controls_ = false;  // whether the console takes the clear screen and the title
  bool title_kept_ = false;
  host::LineSplitter<char> input_;
  bool input_ended_ = false;
  std::optional<std::string> interpreter_;  // quorvel-cmd's path, found on first use; empty: none
  Fd lock_;                                 // the drive lock's file while it is held
};

}  // namespace
}  // namespace posix

host::Host& host::SystemHost() {
  static posix::PosixHost host;
  return host;
}
