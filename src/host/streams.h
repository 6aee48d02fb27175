// Standard output and standard error, for what other programs read: bytes go out as they
// are, a line end is a line feed on every host.
#pragma once

#include <string_view>

namespace host {

// Writes `bytes` to standard output and flushes it: 0, or 1 when they did not all go out.
int PutOnStandardOutput(std::string_view bytes);
// Writes `bytes` to standard error, unbuffered.  A failure is not reported: nothing could
// be told of it.
void PutOnStandardError(std::string_view bytes);

}  // namespace host
