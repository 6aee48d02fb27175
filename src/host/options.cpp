#include "host/options.h"

#include <cstdio>

namespace host {

int AnswerOnStandardOutput(std::span<const std::string_view> lines) {
  bool written = true;
  for (const std::string_view line : lines) {
    // An empty line's data may be null, which fwrite must not be given.
    written = written &&
              (line.empty() || std::fwrite(line.data(), 1, line.size(), stdout) == line.size()) &&
              std::fputc('\n', stdout) != EOF;
  }
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace host
