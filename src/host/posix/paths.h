// Program file names on a POSIX host.
//
// A name beginning with "c:\" (or "C:\") lies in the drive-C folder,
// $XDG_DATA_HOME/quorvel/drive_c or ~/.local/share/quorvel/drive_c, and never leads out
// of it: "." and ".." are resolved by name, and ".." at its top stays there, as at the
// root of a Windows drive.  Any other name is relative to the current directory.  A
// backslash separates folders.  Names are GBK inside the program and UTF-8 on disk.
#pragma once

#include <string>
#include <string_view>

namespace posix {

// The drive-C folder (not created): under $XDG_DATA_HOME when that is an absolute path,
// else under the home folder, $HOME or, when that is unset or empty, the password
// database's.  Empty when there is no home folder.
std::string DriveCFolder();
// The host path for a program name.  For a drive-C name the drive folder is created,
// with its parents, when it is missing.  0 or an error number (see WindowsError); 3
// for a drive-C name when there is no drive-C folder.
int HostPath(std::string_view name, std::string& path);
// The folder that holds `path`, with its trailing slash; "." for a bare name.
std::string FolderOf(const std::string& path);
// `path` up to and including its last slash; empty for a bare name.
std::string FolderPart(const std::string& path);
// The Windows error number for a failed call on `path` with `err` (an errno value):
// 2 not found, 3 a missing folder, 5 permission denied or a folder where a file should be.
int WindowsError(int err, const std::string& path);

}  // namespace posix
