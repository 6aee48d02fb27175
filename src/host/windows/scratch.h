// The program's scratch folder on Windows: where the files it hands the command
// interpreter lie, and the interpreter's current folder.
//
// The folder, "quorvel-PID-N", is made in the user's temporary folder (GetTempPath:
// %TMP%, %TEMP%, the profile), whose permissions only the user passes, or, where that
// folder cannot be had, in the profile's own temporary folder (%LOCALAPPDATA%\Temp).  It
// is held open while it is in use, sharing no deletion: nobody can remove, rename or
// replace it meanwhile, and that hold is its lock.  Making one, the program removes the
// folders of the pattern in the same place that nobody holds: what instances ended
// without their end steps (a kill, a power cut) left.  Its path goes to the file API and
// to the interpreter as it is, never through the program's GBK names.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace windows {

// Why no scratch folder could be made: the first place tried and the system's error
// there.
struct ScratchFailure {
  std::wstring place;
  DWORD error = 0;
};

// Makes the scratch folder unless it is there; true when it is, else false with
// `failure` filled in.
bool MakeScratch(ScratchFailure& failure);
// The scratch folder's path, ending in a backslash; empty when none is made.
const std::wstring& ScratchPath();
// The path of a program name for the file API: a name on the scratch drive
// (host::kScratchDrive) in the scratch folder, any other as it is.
std::wstring FilePath(std::string_view name);

}  // namespace windows
