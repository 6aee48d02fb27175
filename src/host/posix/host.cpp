// The POSIX host: the controlling terminal as the console, the local clock, and
// quorvel-cmd in place of the Windows command interpreter.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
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

extern char** environ;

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

class PosixHost final : public rt::Host {
 public:
  PosixHost() {
    // A vanished reader must come back as a failed write, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    tty_.reset(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
    out_ = tty_.valid() ? tty_.get() : STDERR_FILENO;
    gbk_ = TerminalTakesGbk();
  }

  int Write(std::string_view gbk) override {
    const bool ok = gbk_ ? WriteAll(out_, gbk) : WriteAll(out_, rt::GbkToUtf8(gbk));
    return ok ? 0 : rt::kDiskWriteError;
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

  int ClearScreen() override { return Write(kClearScreen); }

  rt::TimeOfDay Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint16_t>(ts.tv_nsec / 10000000)};
  }

  void Sleep(std::uint32_t milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  // The command interpreter is quorvel-cmd beside this executable, whatever `program`
  // names.  The argument string goes over as "/c" and the rest of the line as one
  // argument, so that its blanks arrive as they were.  The child shares the console;
  // its standard output goes nowhere, because this program's standard output carries
  // nothing but its own error report.  A child that cannot be started is not reported;
  // where this executable's folder cannot be told, none is started.
  void Run(std::string_view, std::string_view arguments) override {
    if (!interpreter_) {
      const std::string folder = ExecutableFolder();
      interpreter_ = folder.empty() ? "" : folder + "quorvel-cmd";
    }
    if (interpreter_->empty()) return;
    std::string first(arguments), rest;
    if (const auto blank = first.find(' '); blank != std::string::npos) {
      rest = first.substr(blank + 1);
      first.resize(blank);
    }
    std::vector<char*> argv{interpreter_->data(), first.data()};
    if (!rest.empty()) argv.push_back(rest.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child starts with SIGPIPE as the system has it, not ignored as it is here.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const int err =
        posix_spawn(&pid, interpreter_->c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  [[noreturn]] void Stop(int code, std::span<const std::string> report) override {
    WriteAll(STDOUT_FILENO, rt::ReportText(report));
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
    std::string path;
    return HostPath(name, path) == 0 && (GetAttributes(path) & (kHidden | kSystem)) != 0;
  }

 private:
  Fd tty_;
  int out_ = STDERR_FILENO;
  bool gbk_ = false;
  rt::LineSplitter<char> input_;
  bool input_ended_ = false;
  std::optional<std::string> interpreter_;  // quorvel-cmd's path, found on first use; empty: none
  Fd lock_;                                 // the drive lock's file while it is held
};

}  // namespace
}  // namespace posix

rt::Host& rt::SystemHost() {
  static posix::PosixHost host;
  return host;
}
