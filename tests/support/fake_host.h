// An in-memory host for the tests and the fuzzers: a console that records what is
// written and replays scripted input lines, scripted clocks, pauses that take no time,
// recorded command runs, a scratch folder of the test's choosing, and an error stop that
// throws instead of ending the process.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace testing_support {

// Thrown by FakeHost::Stop.
struct Stopped {
  int code;
  std::vector<std::string> report;
};

class FakeHost : public host::Host {
 public:
  // Console output so far, as GBK bytes; a cleared screen shows as "<CLS>", a window
  // title as "<TITLE:text>".
  std::string output;
  // How many writes made that output.
  std::size_t writes = 0;
  // Input lines still to be read.
  std::deque<std::string> input;
  // Readings the clock gives, in order; once they are used up it keeps giving the last.
  std::deque<host::TimeOfDay> clock;
  // Readings the steady clock gives, in milliseconds, in order; once they are used up it
  // keeps giving the last (0 when none were given).
  std::deque<std::int64_t> steady;
  // The scratch folder, as the program names it ("" is the current folder), or the
  // error number that asking for it gives.
  std::string scratch;
  int scratch_error = 0;
  // Every pause asked for, in milliseconds.
  std::vector<std::uint32_t> sleeps;
  // Every command run, as "program|arguments".
  std::vector<std::string> runs;
  // Called for every command run, when set.
  std::function<void(std::string_view, std::string_view)> on_run;
  // Called before every line read, when set.
  std::function<void()> on_read;
  // Answers IsHiddenOrSystem, when set; without it no file is hidden or system.
  std::function<bool(std::string_view)> hidden_or_system;
  // Whether the window title was kept (KeepTitle).
  bool title_kept = false;
  // Whether the drive lock is held, and whether it was held at any line read.
  bool drive_locked = false;
  bool read_while_locked = false;

  int Write(std::string_view gbk) override;
  std::optional<std::string> ReadLine() override;
  int ClearScreen() override;
  int SetTitle(std::string_view gbk) override;
  void KeepTitle() override;
  host::TimeOfDay Now() override;
  std::int64_t SteadyMilliseconds() override;
  void Sleep(std::uint32_t milliseconds) override;
  int RunInterpreter(std::string_view program, std::string_view arguments) override;
  int ScratchFolder(std::string& folder) override;
  [[noreturn]] void Stop(int code, std::span<const std::string> report) override;
  // Like the system's lock within one instance: taking it while held is a fault.
  void LockDrive() override;
  void UnlockDrive() override;
  bool IsHiddenOrSystem(std::string_view name) override;

  // Hands every command run to the system's own host as well, and asks it for the
  // attributes: the real command interpreter on the real drive C, in the system host's
  // scratch folder, which becomes this host's too.
  void UseRealInterpreter();

  // The output as UTF-8, for assertions that read like the screen.
  std::string Screen() const;

 private:
  host::TimeOfDay last_{};
  std::int64_t steady_ = 0;
  bool real_scratch_ = false;
};

// Installs a FakeHost for the life of the object.
class HostScope {
 public:
  HostScope();
  ~HostScope();
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;
  FakeHost host;
};

// UTF-8 text as the program's GBK bytes.
std::string Gbk(std::string_view utf8);

}  // namespace testing_support
