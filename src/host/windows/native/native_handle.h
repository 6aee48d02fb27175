// The handle a File holds on this host: a Windows handle.  The build puts this folder on
// the include path of a Windows build (src/host/posix/native elsewhere).
#pragma once

#include "host/windows/handle.h"

namespace rt {
using NativeHandle = windows::Handle;
}  // namespace rt
