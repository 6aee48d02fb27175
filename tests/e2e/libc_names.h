// The C library's names of the calls the preloaded test libraries take over, as this
// build's programs call them.  Where 64-bit file offsets or times are not the C library's
// own (a 32-bit system built with _FILE_OFFSET_BITS=64 and _TIME_BITS=64), its headers
// give these calls the names of their 64-bit variants: a library defining `open` then
// defines `open64`, and finds the real call under that name.
#pragma once

#include <fcntl.h>  // glibc's feature macros, and __OFF_T_MATCHES_OFF64_T
#include <time.h>   // __TIMESIZE

#if defined(__USE_FILE_OFFSET64) && !defined(__OFF_T_MATCHES_OFF64_T)
#define QUORVEL_FILE_CALLS_RENAMED 1
#else
#define QUORVEL_FILE_CALLS_RENAMED 0
#endif

#if defined(__USE_TIME_BITS64) && defined(__TIMESIZE) && __TIMESIZE == 32
#define QUORVEL_TIME_CALLS_RENAMED 1
#else
#define QUORVEL_TIME_CALLS_RENAMED 0
#endif

namespace libc_names {

#if QUORVEL_FILE_CALLS_RENAMED
inline constexpr const char* kOpen = "open64";
inline constexpr const char* kOpenat = "openat64";
inline constexpr const char* kCreat = "creat64";
inline constexpr const char* kFtruncate = "ftruncate64";
#else
inline constexpr const char* kOpen = "open";
inline constexpr const char* kOpenat = "openat";
inline constexpr const char* kCreat = "creat";
inline constexpr const char* kFtruncate = "ftruncate";
#endif

#if QUORVEL_TIME_CALLS_RENAMED
inline constexpr const char* kClockGettime = "__clock_gettime64";
inline constexpr const char* kGettimeofday = "__gettimeofday64";
inline constexpr const char* kTime = "__time64";
#else
inline constexpr const char* kClockGettime = "clock_gettime";
inline constexpr const char* kGettimeofday = "gettimeofday";
inline constexpr const char* kTime = "time";
#endif

}  // namespace libc_names
