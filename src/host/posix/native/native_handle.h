// The handle a File holds on this host: a file descriptor.  The build puts this folder on
// the include path of a POSIX build (src/host/windows/native on Windows).
#pragma once

#include "host/posix/fd.h"

namespace rt {
using NativeHandle = posix::Fd;
}  // namespace rt
