// Program file names on a POSIX host.
//
// A name beginning with "c:\" (or "C:\") lies in the drive-C folder,
// $XDG_DATA_HOME/quorvel/drive_c or ~/.local/share/quorvel/drive_c, and never leads out
// of it: "." and ".." are resolved by name, and ".." at its top stays there, as at the
// root of a Windows drive.  A name beginning with "?:\" (host::kScratchDrive) lies in the
// program's scratch folder (host/posix/scratch.h), which is reached by its descriptor
// alone.  Any other
// name is relative to the current directory.  A backslash separates folders.  Names are
// GBK inside the program and UTF-8 on disk.
#pragma once

#include <string>
#include <string_view>

#include "host/file.h"
#include "host/posix/location.h"

namespace posix {

// The user's home folder: $HOME where it is an absolute path, else the password
// database's (a relative or empty $HOME is ignored, as a relative $XDG_DATA_HOME is).
// Empty when there is none.
std::string HomeFolder();
// The program's own data folder (not created): $XDG_DATA_HOME/quorvel when that is an
// absolute path, else ~/.local/share/quorvel in the home folder.  Empty when there is no
// home folder.
std::string DataFolder();
// The drive-C folder (not created): "drive_c" in the data folder.  Empty when there is
// no home folder.
std::string DriveCFolder();
// mkdir -p, each folder made with `mode` less the umask.  0 or an errno value.
int MakeFolders(const std::string& path, unsigned mode = 0777);
// Where the system finds the file of a program name.  For a drive-C name the drive
// folder is created, with its parents, when it is missing.  0 or an error number (see
// WindowsError); 3 for a drive-C name when there is no drive-C folder, and for a
// scratch name when there is no scratch folder.
int HostLocation(std::string_view name, Location& where);
// The same for a name outside the scratch folder, as a path from the current folder;
// a scratch name has none (3).
int HostPath(std::string_view name, std::string& path);
// `path` up to and including its last slash; empty for a bare name.  FolderPart(path)
// + "." names the folder that holds `path` for the system's calls: "." for a bare name.
std::string FolderPart(const std::string& path);
// The Windows error number for a failed call on `where` with `err` (an errno value):
// 2 not found, 3 a missing folder, 5 permission denied or a folder where a file should be.
int WindowsError(int err, const Location& where);
int WindowsError(int err, const std::string& path);

}  // namespace posix
