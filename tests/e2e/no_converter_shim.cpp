// Preloaded into the programs: a C library that cannot open any converter, as in a slim
// container without its converter modules.
#include <iconv.h>

#include <cerrno>

extern "C" iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}
