// A library preloaded into the programs whose time of day jumps an hour ahead at every
// reading, as a clock set by hand or by a time service jumps, while the steady clocks
// and the processor-time clocks stay real.  Every process counts its own readings.
#include <dlfcn.h>
#include <sys/time.h>

#include <ctime>

#include "libc_names.h"

namespace {

constexpr time_t kJump = 3600;
time_t jumped_ = 0;  // the jumps so far, in seconds

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

time_t Jump() {
  return __atomic_add_fetch(&jumped_, kJump, __ATOMIC_SEQ_CST);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* ts) {
  static auto real = Real<int (*)(clockid_t, struct timespec*)>(libc_names::kClockGettime);
  const int result = real(clock, ts);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
    ts->tv_sec += Jump();
  }
  return result;
}

int gettimeofday(struct timeval* tv, void* tz) {
  static auto real = Real<int (*)(struct timeval*, void*)>(libc_names::kGettimeofday);
  const int result = real(tv, tz);
  if (result == 0 && tv != nullptr) tv->tv_sec += Jump();
  return result;
}

time_t time(time_t* t) {
  static auto real = Real<time_t (*)(time_t*)>(libc_names::kTime);
  const time_t now = real(nullptr) + Jump();
  if (t != nullptr) *t = now;
  return now;
}

}  // extern "C"
