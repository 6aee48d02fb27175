// What a File holds on this host: a file descriptor, and its files' names as locations
// (a path from the current folder or from a folder held open).  The build puts this
// folder on the include path of a POSIX build (src/host/windows/native on Windows).
#pragma once

#include "host/posix/fd.h"
#include "host/posix/location.h"

namespace host {
using NativeHandle = posix::Fd;
using NativeName = posix::Location;
}  // namespace host
