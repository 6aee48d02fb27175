// The POSIX host: the controlling terminal as the console, the local clock, and
// quorvel-cmd in place of the Windows command interpreter, run in a scratch folder.
#include <dirent.h>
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
#include "host/posix/signals.h"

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

// The user's temporary folder: $TMPDIR where it is an absolute path, else /tmp.
std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

// Removes the folder `path` with the files in it (it holds no folders).
void RemoveFolder(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        unlinkat(dirfd(dir), entry->d_name, 0);
      }
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

class PosixHost final : public rt::Host {
 public:
  PosixHost() {
    // A vanished reader must come back as a failed write, not kill the program.
    IgnoreWriteSignals();
    tty_.reset(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
    out_ = tty_.valid() ? tty_.get() : STDERR_FILENO;
    gbk_ = TerminalTakesGbk();
    controls_ = TakesControls(out_);
  }
  ~PosixHost() override { RemoveScratch(); }
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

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

  rt::TimeOfDay Now() override {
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

  // The command interpreter is quorvel-cmd beside this executable, whatever `program`
  // names.  The argument string goes over as "/c" and the rest of the line as one
  // argument, so that its blanks arrive as they were.  The child shares the console;
  // its standard output goes nowhere, because this program's standard output carries
  // nothing but its own error report.  Its current folder is the scratch folder (this
  // program's own where that cannot be made).  A child that cannot be started is not
  // reported; where this executable's folder cannot be told, none is started.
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

    SpawnActions actions;
    if (!actions.ok()) return;
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (MakeScratch()) posix_spawn_file_actions_addchdir_np(actions.get(), scratch_.c_str());
    // The child starts with the signals of a failed write as the system has them, not
    // ignored as they are here.
    SpawnAttributes attributes;
    if (!attributes.ok()) return;
    const sigset_t default_signals = WriteSignals();
    posix_spawnattr_setsigdefault(attributes.get(), &default_signals);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const int err = posix_spawn(&pid, interpreter_->c_str(), actions.get(), attributes.get(),
                                argv.data(), environ);
    if (err != 0) return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  int ScratchFolder(std::string& folder) override {
    if (!MakeScratch()) return rt::kAccessDenied;
    folder = scratch_name_;
    return 0;
  }

  [[noreturn]] void Stop(int code, std::span<const std::string> report) override {
    WriteAll(STDOUT_FILENO, rt::ReportText(report));
    RemoveScratch();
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
  // Makes the scratch folder, "quorvel-XXXXXX" (mode 0700) in the user's temporary
  // folder, unless it is made already; false where it cannot be.  A folder whose name
  // does not come through GBK unchanged is given up for one in /tmp.
  bool MakeScratch() {
    if (!scratch_.empty()) return true;
    for (const std::string& parent : {TemporaryFolder(), std::string("/tmp")}) {
      std::string path = parent + "/quorvel-XXXXXX";
      if (mkdtemp(path.data()) == nullptr) return false;
      std::string name = rt::Utf8ToGbk(path + "/");
      if (rt::GbkToUtf8(name) == path + "/") {
        scratch_ = std::move(path);
        scratch_name_ = std::move(name);
        return true;
      }
      rmdir(path.c_str());
    }
    return false;
  }

  void RemoveScratch() {
    if (!scratch_.empty()) RemoveFolder(scratch_);
    scratch_.clear();
  }

  Fd tty_;
  int out_ = STDERR_FILENO;
  bool gbk_ = false;
  bool controls_ = false;  // whether the console takes the clear screen and the title
  rt::LineSplitter<char> input_;
  bool input_ended_ = false;
  std::optional<std::string> interpreter_;  // quorvel-cmd's path, found on first use; empty: none
  Fd lock_;                                 // the drive lock's file while it is held
  std::string scratch_;                     // the scratch folder once it is made
  std::string scratch_name_;                // and its name as the program's (GBK, a "/" at the end)
};

}  // namespace
}  // namespace posix

rt::Host& rt::SystemHost() {
  static posix::PosixHost host;
  return host;
}
