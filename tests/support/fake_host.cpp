/*
 * Implements FakeHost by recording each call into its public fields. The scripted queues (input,
 * clock, steady) are consumed from the front. Stop throws Stopped, so a stop unwinds into the test
 * instead of ending the process. HostScope installs the fake with host::UseHost and removes it on
 * destruction.
 */
#include "support/fake_host.h"

#include <stdexcept>

#include "host/encoding.h"

namespace testing_support {

int FakeHost::Write(std::string_view gbk) {
  output.append(gbk);
  ++writes;
  return 0;
}

std::optional<std::string> FakeHost::ReadLine() {
  // Once set, read_while_locked stays true for the rest of the test.
  read_while_locked = read_while_locked || drive_locked;
  if (on_read) on_read();
  if (input.empty()) return std::nullopt;
  std::string line = std::move(input.front());
  input.pop_front();
  // The echo keeps output reading like a console transcript, with typed lines in it.
  output += line + "\r\n";  // the console's echo
  return line;
}

int FakeHost::ClearScreen() {
  output += "<CLS>";
  return 0;
}

int FakeHost::SetTitle(std::string_view gbk) {
  output += "<TITLE:" + std::string(gbk) + ">";
  return 0;
}

void FakeHost::KeepTitle() {
  title_kept = true;
}

host::TimeOfDay FakeHost::Now() {
  // When the queue is empty, the last reading repeats; before any reading, last_ is
  // value-initialized.
  if (!clock.empty()) {
    last_ = clock.front();
    clock.pop_front();
  }
  return last_;
}

std::int64_t FakeHost::SteadyMilliseconds() {
  if (!steady.empty()) {
    steady_ = steady.front();
    steady.pop_front();
  }
  return steady_;
}

void FakeHost::Sleep(std::uint32_t milliseconds) {
  sleeps.push_back(milliseconds);
}

int FakeHost::RunInterpreter(std::string_view program, std::string_view arguments) {
  runs.push_back(std::string(program) + "|" + std::string(arguments));
  if (on_run) on_run(program, arguments);
  return 0;
}

int FakeHost::ScratchFolder(std::string& folder) {
  // After UseRealInterpreter, the system host answers, and scratch_error and scratch are ignored.
  if (real_scratch_) return host::SystemHost().ScratchFolder(folder);
  if (scratch_error != 0) return scratch_error;
  folder = scratch;
  return 0;
}

void FakeHost::Stop(int code, std::span<const std::string> report) {
  // Throwing keeps the [[noreturn]] promise and copies the report so it outlives the span.
  throw Stopped{code, std::vector<std::string>(report.begin(), report.end())};
}

void FakeHost::LockDrive() {
  if (drive_locked) throw std::logic_error("the drive lock is taken twice");
  drive_locked = true;
}

void FakeHost::UnlockDrive() {
  drive_locked = false;
}

bool FakeHost::IsHiddenOrSystem(std::string_view name) {
  // When no function is set, every name answers false.
  return hidden_or_system && hidden_or_system(name);
}

void FakeHost::UseRealInterpreter() {
  real_scratch_ = true;
  // This replaces any on_run or hidden_or_system hook the test set earlier. Runs are still
  // recorded, because RunInterpreter records them before calling the hook, and it still returns 0
  // whatever the real run gives.
  on_run = [](std::string_view program, std::string_view arguments) {
    host::SystemHost().RunInterpreter(program, arguments);
  };
  hidden_or_system = [](std::string_view name) {
    return host::SystemHost().IsHiddenOrSystem(name);
  };
}

std::string FakeHost::Screen() const {
  return host::GbkToUtf8(output);
}

HostScope::HostScope() {
  host::UseHost(&host);
}

HostScope::~HostScope() {
  host::UseHost(nullptr);
}

std::string Gbk(std::string_view utf8) {
  return host::Utf8ToGbk(utf8);
}

}  // namespace testing_support
