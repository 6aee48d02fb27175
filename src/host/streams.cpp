#include "host/streams.h"

#include <cstdio>

namespace host {

void SetBinaryStreams();  // per host: where a line feed must stay a line feed

int PutOnStandardOutput(std::string_view bytes) {
  SetBinaryStreams();
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

void PutOnStandardError(std::string_view bytes) {
  SetBinaryStreams();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace host
