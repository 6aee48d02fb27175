// What a File holds on this host: a Windows handle, and its files' names as the wide
// paths of the file API.  The build puts this folder on the include path of a Windows
// build (src/host/posix/native elsewhere).
#pragma once

#include <string>

#include "host/windows/handle.h"

namespace host {
using NativeHandle = windows::Handle;
using NativeName = std::wstring;
}  // namespace host
