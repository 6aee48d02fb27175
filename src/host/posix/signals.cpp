#include "host/posix/signals.h"

#include <unistd.h>

#include <cstddef>

namespace posix {
namespace {

constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The end steps, set once by the parts of the host and read by the handler.
using Step = void (*)(int);
volatile Step steps[static_cast<std::size_t>(EndStep::kCount)] = {};
volatile sig_atomic_t caught = 0;

void RunSteps(int signal) {
  for (const volatile Step& step : steps) {
    if (const Step run = step) run(signal);
  }
}

// Runs the end steps, then ends the program by `signal` with the system's own action:
// the disposition put back, the signal raised again and let through.
void OnEndSignal(int signal) {
  RunSteps(signal);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);  // only where the signal did not end the program
}

}  // namespace

sigset_t WriteSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kWriteSignals) sigaddset(&set, signal);
  return set;
}

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : kWriteSignals) sigaction(signal, &ignore, nullptr);
}

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndSignals) sigaddset(&set, signal);
  return set;
}

void AtEnd(EndStep step, void (*run)(int signal)) {
  steps[static_cast<std::size_t>(step)] = run;
}

void RunEndSteps() {
  const HoldEndSignals hold;
  RunSteps(0);
}

void CatchEndSignals() {
  if (caught) return;
  caught = 1;
  struct sigaction handler {};
  handler.sa_handler = OnEndSignal;
  // Each end signal is held back while the handler runs for another.
  handler.sa_mask = EndSignals();
  for (const int signal : kEndSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
}

HoldEndSignals::HoldEndSignals() {
  const sigset_t end = EndSignals();
  sigprocmask(SIG_BLOCK, &end, &old_);
}

HoldEndSignals::~HoldEndSignals() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace posix
