/*
 * Starts a program under forkpty, with its standard output sent down a pipe and not to the
 * terminal, then reads what it shows through Pump into terminal_. Every wait method loops over
 * Pump with a deadline: WaitFor matches text from the read position seen_ onward, WaitForQuiet
 * waits for a pause, and WaitForRawInput polls the terminal's modes. Wait reaps the child with
 * waitpid, drains what the terminal still holds, then reads the pipe to its end. The destructor
 * kills and reaps a child that Wait has not seen end.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace testing_support {

using Clock = std::chrono::steady_clock;

// The pipe is made before forkpty so that the child inherits both ends; if either call fails the
// constructor throws before the child exists.
PtyProcess::PtyProcess(const PtyOptions& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  posix::Fd read_end(pipe_fds[0]);
  posix::Fd write_end(pipe_fds[1]);  // the program's; closed here once it has its copy
  winsize size{};
  size.ws_row = options.rows;
  size.ws_col = options.cols;
  termios mode{};
  termios* initial = nullptr;
  if (options.raw) {
    // cfmakeraw also clears ICANON and ECHO, so both are set again: output and keys stay raw, but
    // the terminal starts in line mode with echo, and WaitForRawInput watches for the program to
    // clear ICANON.
    cfmakeraw(&mode);
    mode.c_lflag |= ICANON | ECHO;
    initial = &mode;
  }
  int master = -1;
  // When raw is false, initial stays null and forkpty leaves the terminal's modes at their
  // defaults.
  pid_ = forkpty(&master, nullptr, initial, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    // Only standard output is moved to the pipe; standard input and standard error stay on the
    // terminal forkpty set up.
    dup2(write_end.get(), STDOUT_FILENO);
    read_end.close();
    write_end.close();
    // putenv keeps the pointer it is given rather than a copy, so each setting is duplicated to
    // outlive the loop's string.
    for (const auto& setting : options.env) putenv(strdup(setting.c_str()));
    // Exit statuses 126 (folder not entered) and 127 (program not started) come back from Wait
    // like any other exit status.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.close_stdin) close(STDIN_FILENO);
    if (options.nonblocking_stdin) {
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
    std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
    for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  master_.reset(master);
  // The parent keeps the master and the read end; the loop in Wait that reads the pipe ends only
  // once no process holds the write end open.
  stdout_pipe_ = std::move(read_end);
}

PtyProcess::~PtyProcess() {
  // A child that Wait already reaped is not signalled again; any other is killed and reaped so
  // that it leaves no zombie.
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void PtyProcess::Type(std::string_view keys) {
  while (!keys.empty()) {
    // write may take only part of the keys, so the written prefix is dropped and the rest is sent
    // again; EINTR retries, and any other error drops what is left.
    const ssize_t n = write(master_.get(), keys.data(), keys.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtyProcess::Pump(std::chrono::milliseconds timeout) {
  pollfd fds[1] = {{master_.get(), POLLIN, 0}};
  const int ready = poll(fds, 1, static_cast<int>(timeout.count()));
  // A time-out with nothing to read returns true, since the program may still be running; a poll
  // error returns false.
  if (ready <= 0) return ready == 0;
  char buffer[4096];
  const ssize_t n = read(master_.get(), buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the program and its children have closed the terminal
  terminal_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyProcess::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The search starts at seen_, so text matched once is not matched again: waiting twice for the
    // same prompt needs it shown twice.
    const auto at = terminal_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Each pump is capped at 100 ms so the deadline is checked again; Pump returns true on a quiet
    // time-out, so only the end of the terminal stops the loop early.
    if (!Pump(std::min(left, std::chrono::milliseconds(100)))) return false;
  }
}

bool PtyProcess::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t before = terminal_.size();
    // Pump waits up to `quiet`; an unchanged size means nothing came for that long. The deadline
    // is checked only after a pump, so the wait can run past it by up to `quiet`.
    if (!Pump(quiet)) return false;
    if (terminal_.size() == before) return true;
    if (Clock::now() > deadline) return false;
  }
}

bool PtyProcess::WaitForRawInput(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    termios mode{};
    // The modes read through the master are those of the terminal the program set up on its side.
    if (tcgetattr(master_.get(), &mode) != 0) return false;
    if ((mode.c_lflag & ICANON) == 0) return true;
    if (Clock::now() > deadline) return false;
    // Reading between checks keeps what the program shows meanwhile in terminal_.
    if (!Pump(std::chrono::milliseconds(20))) return false;
  }
}

int PtyProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ended_) {
    // WNOHANG makes this a poll; `status_` is filled only when the child has ended.
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      break;
    }
    if (Clock::now() > deadline) return kTimedOut;
    // Its result is ignored: the terminal may close before the child can be reaped.
    Pump(std::chrono::milliseconds(50));
  }
  // A zero wait reads whatever the terminal still holds, until a poll finds nothing or the
  // terminal has closed.
  while (Pump(std::chrono::milliseconds(0))) {
  }
  char buffer[4096];
  // The pipe is read only after the exit, to its end, so standard_output holds all of it.
  for (ssize_t n; (n = read(stdout_pipe_.get(), buffer, sizeof buffer)) > 0;) {
    stdout_.append(buffer, static_cast<std::size_t>(n));
  }
  // A signal becomes a negative number: SIGTERM, 15, gives -15; an exit gives its status, 0 to
  // 255.
  if (WIFSIGNALED(status_)) return KilledBy(WTERMSIG(status_));
  return WEXITSTATUS(status_);
}

std::string BinaryDir() {
  return QUORVEL_BIN_DIR;
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR counts only when set and not empty; otherwise /tmp. mkdtemp fills in the XXXXXX in
  // place, so it is handed the string's own buffer.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorvel-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

}  // namespace testing_support
