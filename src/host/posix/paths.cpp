#include "host/posix/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "host/codes.h"
#include "host/encoding.h"

namespace posix {
namespace {

bool IsDriveC(std::string_view name) {
  return name.size() >= 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
         name[2] == '\\';
}

// mkdir -p.  0 or an errno value.
int MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

}  // namespace

std::string DriveCFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return base + "/quorvel/drive_c";
}

int HostPath(std::string_view name, std::string& path) {
  // Converted first: the second byte of a GBK character may be a backslash's.
  std::string rest = rt::GbkToUtf8(IsDriveC(name) ? name.substr(3) : name);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (!IsDriveC(name)) {
    path = rest;
    return 0;
  }
  const std::string drive = DriveCFolder();
  if (const int err = MakeFolders(drive); err != 0) return WindowsError(err, drive);
  path = drive + "/" + rest;
  return 0;
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path) {
  std::string folder = FolderPart(path);
  return folder.empty() ? "." : folder;
}

int WindowsError(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      struct stat st;
      return stat(FolderOf(path).c_str(), &st) == 0 ? rt::kFileNotFound : rt::kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return rt::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return rt::kTooManyOpenFiles;
    case ENOSPC:
      return rt::kDiskFull;
    case EIO:
      return rt::kWriteFault;
    default:
      return rt::kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS and the rest
  }
}

}  // namespace posix
