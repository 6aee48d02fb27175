// A library preloaded (LD_PRELOAD) into the programs under test, and into the programs
// they start, that gives them a clock of the test's own: the first reading of a clock
// in a process gives a set time, and every reading after it a fixed step more, however
// much real time has passed.  Every process counts its own readings, in its own memory:
// no state is shared with other processes, so none can be left behind or taken over.
//
//   QUORVEL_STEPPED_CLOCK        "SECONDS STEP": the first reading gives SECONDS since the
//                                epoch, each one after it STEP seconds more (a decimal
//                                number, such as 0.75)
//   QUORVEL_STEPPED_CLOCK_PROOF  a file that gets one line for the first reading of every
//                                process: the program's name and the time that reading
//                                gave, "quorvel 1767268800.000000000"
//
// Stepped: time and gettimeofday, and clock_gettime of the time of day, the steady clocks
// and their variants (coarse, raw, boot time, alarm, TAI), all on the one count of
// readings.  The processor-time clocks stay real.  Without QUORVEL_STEPPED_CLOCK every
// clock stays real.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "libc_names.h"

extern char* program_invocation_short_name;

namespace {

constexpr std::int64_t kNanoseconds = 1000000000;

bool stepped_ = false;
std::int64_t start_ = 0;  // the first reading, in nanoseconds since the epoch
std::int64_t step_ = 0;   // nanoseconds every reading adds
std::uint64_t readings_ = 0;

// A decimal number of seconds ("0.75", "12") in nanoseconds; false for anything else.
bool ParseSeconds(const char*& text, std::int64_t& ns) {
  if (*text < '0' || *text > '9') return false;
  std::int64_t whole = 0;
  while (*text >= '0' && *text <= '9') whole = whole * 10 + (*text++ - '0');
  std::int64_t fraction = 0;
  std::int64_t scale = kNanoseconds;
  if (*text == '.') {
    ++text;
    while (*text >= '0' && *text <= '9') {
      scale /= 10;
      fraction += (*text++ - '0') * scale;
    }
  }
  ns = whole * kNanoseconds + fraction;
  return true;
}

__attribute__((constructor)) void Start() {
  const char* text = std::getenv("QUORVEL_STEPPED_CLOCK");
  if (text == nullptr) return;
  stepped_ =
      ParseSeconds(text, start_) && *text++ == ' ' && ParseSeconds(text, step_) && *text == '\0';
}

// The proof's line for a first reading of `ns`.  Written by system calls of its own,
// which no other preloaded library (the crash test's) can take for the program's.
void Prove(std::int64_t ns) {
  const char* proof = std::getenv("QUORVEL_STEPPED_CLOCK_PROOF");
  if (proof == nullptr) return;
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s %lld.%09lld\n", program_invocation_short_name,
                              static_cast<long long>(ns / kNanoseconds),
                              static_cast<long long>(ns % kNanoseconds));
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof line) return;
  const long fd =
      syscall(SYS_openat, AT_FDCWD, proof, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  syscall(SYS_write, fd, line, n);
  syscall(SYS_close, fd);
}

// The next reading, in nanoseconds since the epoch.
std::int64_t Reading() {
  const int saved = errno;
  const std::uint64_t k = __atomic_fetch_add(&readings_, 1, __ATOMIC_SEQ_CST);
  const std::int64_t ns = start_ + static_cast<std::int64_t>(k) * step_;
  if (k == 0) Prove(ns);
  errno = saved;
  return ns;
}

bool Stepped(clockid_t clock) {
  if (!stepped_) return false;
  switch (clock) {
    case CLOCK_REALTIME:
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_REALTIME_COARSE:
    case CLOCK_MONOTONIC_COARSE:
    case CLOCK_BOOTTIME:
    case CLOCK_REALTIME_ALARM:
    case CLOCK_BOOTTIME_ALARM:
    case CLOCK_TAI:
      return true;
    default:
      return false;  // processor time, and the clocks of other processes and devices
  }
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* ts) {
  if (!Stepped(clock)) {
    static auto real = Real<int (*)(clockid_t, struct timespec*)>(libc_names::kClockGettime);
    return real(clock, ts);
  }
  const std::int64_t ns = Reading();
  ts->tv_sec = static_cast<time_t>(ns / kNanoseconds);
  ts->tv_nsec = static_cast<long>(ns % kNanoseconds);
  return 0;
}

int gettimeofday(struct timeval* tv, void* tz) {
  if (!stepped_ || tz != nullptr) {
    static auto real = Real<int (*)(struct timeval*, void*)>(libc_names::kGettimeofday);
    const int result = real(tv, tz);
    if (!stepped_ || result != 0) return result;
  }
  const std::int64_t ns = Reading();
  tv->tv_sec = static_cast<time_t>(ns / kNanoseconds);
  tv->tv_usec = static_cast<suseconds_t>(ns % kNanoseconds / 1000);
  return 0;
}

time_t time(time_t* t) {
  if (!stepped_) {
    static auto real = Real<time_t (*)(time_t*)>(libc_names::kTime);
    return real(t);
  }
  const auto seconds = static_cast<time_t>(Reading() / kNanoseconds);
  if (t != nullptr) *t = seconds;
  return seconds;
}

}  // extern "C"
