#include "host/posix/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "host/codes.h"
#include "host/encoding.h"
#include "host/posix/scratch.h"

namespace posix {
namespace {

bool IsDriveC(std::string_view name) {
  return name.size() >= 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
         name[2] == '\\';
}

// The room for a password database entry where the system suggests none, and the most
// it is given when an entry needs more.
constexpr std::size_t kPasswordEntryRoom = 16384;
constexpr std::size_t kPasswordEntryMaxRoom = std::size_t{1} << 20;

// This user's home folder in the password database; empty when it has none there, or
// none that is an absolute path.
std::string PasswordHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : kPasswordEntryRoom);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < kPasswordEntryMaxRoom) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return "";
  return found->pw_dir;
}

// A path inside drive C, folders separated by "/", with "." and ".." resolved as
// Windows does: ".." at the top of the drive stays there.  A trailing separator stays.
std::string InsideDrive(std::string_view rest) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view part = rest.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string inside;
  for (const std::string_view part : parts) {
    if (!inside.empty()) inside += '/';
    inside += part;
  }
  if (!inside.empty() && !rest.empty() && rest.back() == '/') inside += '/';
  return inside;
}

// Whether `folder` is there.  A folder removed meanwhile (the current folder, the
// scratch folder) can still be looked at, but it has no links and no path left, and
// nothing can be made in it.
bool FolderThere(const Location& folder) {
  struct stat st;
  if (fstatat(folder.dir(), folder.path.c_str(), &st, 0) != 0 || st.st_nlink == 0) return false;
  if (folder.path.front() == '/' || folder.folder) return true;
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr || errno != ENOENT;
}

// The part of a name after its drive as a path: GBK converted first (the second byte of
// a GBK character may be a backslash's), then backslashes made slashes.
std::string PathPart(std::string_view name) {
  std::string rest = host::GbkToUtf8(name);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return rest;
}

}  // namespace

std::string HomeFolder() {
  // A relative home would be a different folder for every current folder: the program
  // and the interpreter it runs in the scratch folder would see two drive Cs.
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? std::string(home) : PasswordHome();
}

std::string DataFolder() {
  // Relative XDG paths are ignored, as the XDG Base Directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/quorvel";
  const std::string home = HomeFolder();
  if (home.empty()) return "";
  return home + "/.local/share/quorvel";
}

std::string DriveCFolder() {
  const std::string data = DataFolder();
  return data.empty() ? "" : data + "/drive_c";
}

int MakeFolders(const std::string& path, unsigned mode) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

int HostLocation(std::string_view name, Location& where) {
  if (name.starts_with(host::kScratchDrive)) {
    std::shared_ptr<const Fd> scratch = ScratchDescriptor();
    if (!scratch) return host::kPathNotFound;
    std::string inside = InsideDrive(PathPart(name.substr(host::kScratchDrive.size())));
    where = {std::move(scratch), inside.empty() ? "." : std::move(inside)};
    return 0;
  }
  if (!IsDriveC(name)) {
    where = {nullptr, PathPart(name)};
    return 0;
  }
  const std::string drive = DriveCFolder();
  if (drive.empty()) return host::kPathNotFound;
  if (const int err = MakeFolders(drive); err != 0) return WindowsError(err, drive);
  where = {nullptr, drive + "/" + InsideDrive(PathPart(name.substr(3)))};
  return 0;
}

int HostPath(std::string_view name, std::string& path) {
  if (name.starts_with(host::kScratchDrive)) return host::kPathNotFound;
  Location where;
  if (const int err = HostLocation(name, where); err != 0) return err;
  path = std::move(where.path);
  return 0;
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int WindowsError(int err, const std::string& path) {
  return WindowsError(err, Location{nullptr, path});
}

int WindowsError(int err, const Location& where) {
  switch (err) {
    case ENOENT:
      return FolderThere(where.With(FolderPart(where.path) + ".")) ? host::kFileNotFound
                                                                   : host::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return host::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return host::kTooManyOpenFiles;
    case ENOSPC:
      return host::kDiskFull;
    case EIO:
      return host::kWriteFault;
    default:
      return host::kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS and the rest
  }
}

}  // namespace posix
