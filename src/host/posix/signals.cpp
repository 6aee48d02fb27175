#include "host/posix/signals.h"

namespace posix {
namespace {

constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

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

}  // namespace posix
