#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace host {

// The C library would turn every line feed into CR LF: JSON Lines keep their line feeds,
// as on every other host.
void SetBinaryStreams() {
  static const bool set = [] {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
  }();
  (void)set;
}

}  // namespace host
