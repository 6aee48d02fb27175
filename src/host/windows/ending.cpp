#include "host/windows/ending.h"

#include <windows.h>

#include <cstddef>

namespace windows {
namespace {

using Step = void (*)(bool);
Step steps[static_cast<std::size_t>(EndStep::kCount)] = {};

// The end lock, made on first use (the handler's thread uses it only after the program
// has caught the events, which takes it first).
struct Lock {
  Lock() { InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
};
CRITICAL_SECTION& TheLock() {
  static Lock lock;
  return lock.section;
}

void RunSteps(bool event) {
  for (const Step step : steps) {
    if (step != nullptr) step(event);
  }
}

// Takes the end lock for good, runs the end steps, and leaves the event to the next
// handler: the system's own, which ends the program as it would have.
BOOL WINAPI OnConsoleEvent(DWORD) {
  EnterCriticalSection(&TheLock());
  RunSteps(true);
  return FALSE;
}

}  // namespace

void AtEnd(EndStep step, void (*run)(bool event)) {
  const EndLock lock;
  steps[static_cast<std::size_t>(step)] = run;
}

void RunEndSteps() {
  const EndLock lock;
  RunSteps(false);
}

void CatchConsoleEvents() {
  static const bool caught = (TheLock(), SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0);
  static_cast<void>(caught);
}

EndLock::EndLock() {
  EnterCriticalSection(&TheLock());
}

EndLock::~EndLock() {
  LeaveCriticalSection(&TheLock());
}

}  // namespace windows
