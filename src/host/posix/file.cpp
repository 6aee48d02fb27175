#include "host/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "host/posix/fd.h"
#include "host/posix/paths.h"
#include "host/posix/signals.h"

namespace rt {
namespace {

// Links followed in a row before a name counts as a loop: the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// The longest link target read (PATH_MAX).
constexpr std::size_t kMaxLinkTarget = 4096;
// The most of a file's name that its rewrite's new file ".NAME.XXXXXX" repeats, so that
// the new file's name stays within a name's limit (255 bytes) when the old one is there.
constexpr std::size_t kMaxTempBase = 240;
// The random letters that end the new file's name.
constexpr std::size_t kTempSuffix = 6;
constexpr std::string_view kTempLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The most bytes of extended attributes, names or one value, that a rewrite carries over.
constexpr std::size_t kMaxAttributeBytes = std::size_t{1} << 20;

enum class Purpose { kRead, kWrite };

// Whether following the link `link` (lstat of it) in `folder` would break the kernel's
// protected_symlinks rule: a link in a sticky folder that others may write is followed
// only for the link's owner or where the folder's owner owns the link too.
bool ProtectedLink(const std::string& folder, const struct stat& link) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return true;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != geteuid() && link.st_uid != st.st_uid;
}

// Follows the symbolic links of `path`'s last part, as the kernel's protected_symlinks
// rule lets the program follow them, whatever the system's own setting: a rewrite
// replaces the file a link names, as writing through the link would.  For a write, a
// link to a file that is not there is followed only to a name in the link's own folder,
// so that no planted link makes the program create a file elsewhere.  0 or an errno
// value (EACCES for a link the rules refuse, ELOOP for a loop).
int FollowLinks(std::string& path, Purpose purpose) {
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    const std::string folder = posix::FolderPart(path);
    if (ProtectedLink(posix::FolderOf(path), st)) return EACCES;
    std::string target(kMaxLinkTarget, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return EACCES;
    target.resize(static_cast<std::size_t>(n));
    const std::string next = target.front() == '/' ? target : folder + target;
    struct stat there;
    if (purpose == Purpose::kWrite && lstat(next.c_str(), &there) != 0 && errno == ENOENT &&
        target.find('/') != std::string::npos) {
      return EACCES;
    }
    path = next;
  }
  return ELOOP;
}

// Opens `path` without waiting for a pipe's other end and without following a link
// (FollowLinks has), and keeps it open only if it is a plain file; then reads and writes
// wait again.  No descriptor, with errno set, on a failure: EACCES for anything but a
// plain file, ELOOP for a link put there meanwhile.
posix::Fd OpenPlainFile(const std::string& path, int flags) {
  posix::Fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (!fd.valid()) return fd;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return {};
  }
  const int status = fcntl(fd.get(), F_GETFL);
  if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return {};
  return fd;
}

// The host path of a program name, with its links followed (FollowLinks).  0 or an error
// number.
int ResolvedPath(std::string_view name, Purpose purpose, std::string& path) {
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  if (const int err = FollowLinks(path, purpose); err != 0) return posix::WindowsError(err, path);
  return 0;
}

// The part of a file's name that its new file's name repeats: all of it, or its first
// kMaxTempBase bytes, cut at a character's start.
std::string TempBase(std::string base) {
  if (base.size() > kMaxTempBase) {
    std::size_t cut = kMaxTempBase;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base;
}

// A new file beside `target`, named ".NAME.XXXXXX" (kTempSuffix random letters and
// digits), made with `mode` less the umask.  Its descriptor and name, or no descriptor
// with errno set.
posix::Fd CreateBeside(const std::string& target, mode_t mode, std::string& name) {
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (getpid() << 16)));
  const std::string folder = posix::FolderPart(target);
  const std::string base = TempBase(target.substr(folder.size()));
  for (int tries = 0; tries < 100; ++tries) {
    name = folder + "." + base + ".";
    for (std::size_t i = 0; i < kTempSuffix; ++i) {
      name.push_back(kTempLetters[random() % kTempLetters.size()]);
    }
    posix::Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return {};
}

// Whether `name` is the name of a new file of a rewrite of the file named `base`.
bool IsTempOf(std::string_view name, const std::string& base) {
  const std::size_t head = base.size() + 2;  // "." base "."
  if (name.size() != head + kTempSuffix || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[head - 1] != '.') {
    return false;
  }
  return name.substr(head).find_first_not_of(kTempLetters) == std::string_view::npos;
}

// Gives the new file `fd` the owner `st` tells; false where the system does not let us.
bool KeepOwner(const struct stat& st, int fd) {
  return fchown(fd, st.st_uid, st.st_gid) == 0;
}

// Gives the new file `fd` what the old file `old` (whose status is `st`) has besides its
// owner: permission bits and extended attributes, the hidden and system bits among them.
// False where any of them cannot be read or given.
bool KeepModeAndAttributes(int old, const struct stat& st, int fd) {
  if (fchmod(fd, st.st_mode & 07777) != 0) return false;
  std::vector<char> names(1024);
  ssize_t n;
  while ((n = flistxattr(old, names.data(), names.size())) < 0 && errno == ERANGE &&
         names.size() < kMaxAttributeBytes) {
    names.resize(names.size() * 4);
  }
  if (n < 0) return errno == ENOTSUP;  // a file system without them: nothing to keep
  std::vector<char> value(1024);
  for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
    const char* attribute = names.data() + at;
    at += std::char_traits<char>::length(attribute) + 1;
    ssize_t size;
    while ((size = fgetxattr(old, attribute, value.data(), value.size())) < 0 && errno == ERANGE &&
           value.size() < kMaxAttributeBytes) {
      value.resize(value.size() * 4);
    }
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed since the list was made
      return false;
    }
    if (fsetxattr(fd, attribute, value.data(), static_cast<std::size_t>(size), 0) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

int File::OpenRead(std::string_view name, File& out) {
  std::string path;
  if (const int err = ResolvedPath(name, Purpose::kRead, path); err != 0) return err;
  posix::Fd fd = OpenPlainFile(path, O_RDONLY);
  if (!fd.valid()) return posix::WindowsError(errno, path);
  out = File();
  out.handle_ = std::move(fd);
  return 0;
}

// The old file is opened for writing first, without changing it: the system's answer
// to that is the answer a truncation would have had, and the open file gives its
// owner, mode and attributes to the new one.  Where the new file cannot be made beside
// it or given all of those (a folder the user may not write, holding a file he may; a
// file of another user), or the file has other names (hard links) that a new file
// would part from it, the open old file is kept to be rewritten where it stands.
int File::Create(std::string_view name, File& out) {
  posix::IgnoreWriteSignals();
  std::string path;
  if (const int err = ResolvedPath(name, Purpose::kWrite, path); err != 0) return err;
  if ((posix::GetAttributes(path) & (posix::kHidden | posix::kSystem)) != 0) {
    return kAccessDenied;
  }
  if (posix::IsReadOnly(path)) return kAccessDenied;

  posix::Fd old = OpenPlainFile(path, O_WRONLY);
  if (!old.valid() && errno != ENOENT) return posix::WindowsError(errno, path);
  const bool exists = old.valid();
  struct stat st {};
  if (exists && fstat(old.get(), &st) != 0) return posix::WindowsError(errno, path);

  std::string temp;
  posix::Fd fd;
  if (!exists || st.st_nlink <= 1) {
    fd = CreateBeside(path, exists ? 0600 : 0666, temp);
    if (!fd.valid() && (!exists || (errno != EACCES && errno != EPERM))) {
      return posix::WindowsError(errno, exists ? temp : path);
    }
    if (fd.valid() && exists &&
        !(KeepOwner(st, fd.get()) && KeepModeAndAttributes(old.get(), st, fd.get()))) {
      fd.reset();
      ::unlink(temp.c_str());
    }
  }
  out = File();
  if (!fd.valid()) {
    out.handle_ = std::move(old);
    out.empty_first_ = true;
    return 0;
  }
  out.handle_ = std::move(fd);
  out.temp_ = std::move(temp);
  out.target_ = std::move(path);
  return 0;
}

int File::Append(std::string_view name, File& out) {
  posix::IgnoreWriteSignals();
  std::string path;
  if (const int err = ResolvedPath(name, Purpose::kWrite, path); err != 0) return err;
  if (posix::IsReadOnly(path)) return kAccessDenied;
  posix::Fd fd = OpenPlainFile(path, O_WRONLY | O_APPEND | O_CREAT);
  if (!fd.valid()) return posix::WindowsError(errno, path);
  out = File();
  out.handle_ = std::move(fd);
  return 0;
}

void File::RemoveLeftovers(std::string_view name) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string path;
  if (posix::HostPath(name, path) != 0) return;
  const std::string folder = posix::FolderOf(path);
  const std::string base = TempBase(path.substr(posix::FolderPart(path).size()));
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    if (!IsTempOf(entry->d_name, base)) continue;
    struct stat st;
    if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    const bool older = st.st_mtim.tv_sec < now.tv_sec ||
                       (st.st_mtim.tv_sec == now.tv_sec && st.st_mtim.tv_nsec < now.tv_nsec);
    if (older) unlinkat(dirfd(dir.get()), entry->d_name, 0);
  }
}

int File::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(handle_.get(), buffer.data(), buffer.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return kReadFault;
  }
}

// A write over the file-size limit fails with EFBIG (SIGXFSZ is ignored): a write fault.
int File::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(handle_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == ENOSPC ? kDiskFull : kWriteFault;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int File::EmptyInPlace() {
  return ftruncate(handle_.get(), 0) == 0 ? 0 : posix::WindowsError(errno, ".");
}

// A rewrite's new file reaches the disk before it takes an old file's place, so that
// not even a crash of the machine leaves the old bytes replaced by a part of the new
// ones.  A file that was not there has nothing to lose: it goes without the wait (the
// batch files and the report of every start, made and deleted).
int File::FlushRewrite() {
  if (access(target_.c_str(), F_OK) != 0 || fsync(handle_.get()) == 0) return 0;
  return errno == ENOSPC ? kDiskFull : kWriteFault;
}

int File::ShutHandle() {
  return handle_.close() ? 0 : kWriteFault;
}

int File::PutInPlace() {
  return ::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : posix::WindowsError(errno, target_);
}

void File::RemoveNew(const std::string& temp) noexcept {
  ::unlink(temp.c_str());
}

}  // namespace rt
