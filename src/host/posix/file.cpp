#include "host/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "host/posix/fd.h"
#include "host/posix/open_dir.h"
#include "host/posix/paths.h"
#include "host/posix/signals.h"

// Sizes and inode numbers are 64 bits wide, on a 32-bit Linux too (built there with
// _FILE_OFFSET_BITS=64): a file past 2 GiB, or on a file system whose inode numbers do not
// fit 32 bits, is read, kept and replaced as any other.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8);

namespace host {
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

using posix::Location;

enum class Purpose { kRead, kWrite };

// The new files of rewrites not yet put in place or removed, in static storage for the
// end step, which removes them: a few at a time are enough for the program.
struct PendingRewrite {
  volatile sig_atomic_t used = 0;
  int dir = AT_FDCWD;
  char path[PATH_MAX] = {};
};
PendingRewrite pending[4];

// The end step: removes the new files of the rewrites under way.  Async-signal-safe.
void RemovePendingRewrites(int) {
  for (PendingRewrite& p : pending) {
    if (!p.used) continue;
    unlinkat(p.dir, p.path, 0);
    p.used = 0;
  }
}

// Notes the new file `temp` for the end step; for a caller that holds the end signals.
void NotePending(const Location& temp) {
  posix::AtEnd(posix::EndStep::kRewrites, RemovePendingRewrites);
  posix::CatchEndSignals();
  if (temp.path.size() >= PATH_MAX) return;
  for (PendingRewrite& p : pending) {
    if (p.used) continue;
    p.dir = temp.dir();
    std::memcpy(p.path, temp.path.c_str(), temp.path.size() + 1);
    p.used = 1;
    return;
  }
}

// Forgets the new file `temp`: put in place or removed.
void ForgetPending(const Location& temp) {
  for (PendingRewrite& p : pending) {
    if (p.used && p.dir == temp.dir() && temp.path == p.path) p.used = 0;
  }
}

// Whether following the link `link` (lstat of it) in `folder` would break the kernel's
// protected_symlinks rule: a link in a sticky folder that others may write is followed
// only for the link's owner or where the folder's owner owns the link too.
bool ProtectedLink(const Location& folder, const struct stat& link) {
  struct stat st;
  if (fstatat(folder.dir(), folder.path.c_str(), &st, 0) != 0) return true;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != geteuid() && link.st_uid != st.st_uid;
}

// Follows the symbolic links of `path`'s last part, as the kernel's protected_symlinks
// rule lets the program follow them, whatever the system's own setting: a rewrite
// replaces the file a link names, as writing through the link would.  For a write, a
// link to a file that is not there is followed only to a name in the link's own folder,
// so that no planted link makes the program create a file elsewhere.  0 or an errno
// value (EACCES for a link the rules refuse, ELOOP for a loop).
int FollowLinks(Location& where, Purpose purpose) {
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    struct stat st;
    if (fstatat(where.dir(), where.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode)) {
      return 0;
    }
    const std::string folder = posix::FolderPart(where.path);
    if (ProtectedLink(where.With(folder + "."), st)) return EACCES;
    std::string target(kMaxLinkTarget, '\0');
    const ssize_t n = readlinkat(where.dir(), where.path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return EACCES;
    target.resize(static_cast<std::size_t>(n));
    const std::string next = target.front() == '/' ? target : folder + target;
    struct stat there;
    if (purpose == Purpose::kWrite &&
        fstatat(where.dir(), next.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        target.find('/') != std::string::npos) {
      return EACCES;
    }
    where.path = next;
  }
  return ELOOP;
}

// Opens `path` without waiting for a pipe's other end and without following a link
// (FollowLinks has), and keeps it open only if it is a plain file; then reads and writes
// wait again.  No descriptor, with errno set, on a failure: EACCES for anything but a
// plain file, ELOOP for a link put there meanwhile.
posix::Fd OpenPlainFile(const Location& where, int flags) {
  posix::Fd fd(openat(where.dir(), where.path.c_str(),
                      flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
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

// Where the system finds the file of a program name, with its links followed
// (FollowLinks).  0 or an error number.
int Resolved(std::string_view name, Purpose purpose, Location& where) {
  if (const int err = posix::HostLocation(name, where); err != 0) return err;
  if (const int err = FollowLinks(where, purpose); err != 0) return posix::WindowsError(err, where);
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
// digits), made with `mode` less the umask.  It carries an advisory lock (flock) while it
// is open, which tells RemoveLeftovers that it is no leftover, and it is noted for the
// end step until it is put in place or removed.  Its descriptor and location, or no
// descriptor with errno set.
posix::Fd CreateBeside(const Location& target, mode_t mode, Location& temp) {
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (getpid() << 16)));
  const std::string folder = posix::FolderPart(target.path);
  const std::string base = TempBase(target.path.substr(folder.size()));
  const posix::HoldEndSignals hold;  // no end signal between its making and its noting
  for (int tries = 0; tries < 100; ++tries) {
    temp = target.With(folder + "." + base + ".");
    for (std::size_t i = 0; i < kTempSuffix; ++i) {
      temp.path.push_back(kTempLetters[random() % kTempLetters.size()]);
    }
    posix::Fd fd(openat(temp.dir(), temp.path.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
    if (fd.valid()) {
      flock(fd.get(), LOCK_EX | LOCK_NB);
      NotePending(temp);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  return {};
}

// Removes the new file `temp` of a rewrite given up.
void RemoveTemp(const Location& temp) {
  unlinkat(temp.dir(), temp.path.c_str(), 0);
  ForgetPending(temp);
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
  Location where;
  if (const int err = Resolved(name, Purpose::kRead, where); err != 0) return err;
  posix::Fd fd = OpenPlainFile(where, O_RDONLY);
  if (!fd.valid()) return posix::WindowsError(errno, where);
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
  Location where;
  if (const int err = Resolved(name, Purpose::kWrite, where); err != 0) return err;
  if ((posix::GetAttributes(where) & (posix::kHidden | posix::kSystem)) != 0) {
    return kAccessDenied;
  }
  if (posix::IsReadOnly(where)) return kAccessDenied;

  posix::Fd old = OpenPlainFile(where, O_WRONLY);
  if (!old.valid() && errno != ENOENT) return posix::WindowsError(errno, where);
  const bool exists = old.valid();
  struct stat st {};
  if (exists && fstat(old.get(), &st) != 0) return posix::WindowsError(errno, where);

  Location temp;
  posix::Fd fd;
  if (!exists || st.st_nlink <= 1) {
    fd = CreateBeside(where, exists ? 0600 : 0666, temp);
    if (!fd.valid() && (!exists || (errno != EACCES && errno != EPERM))) {
      return posix::WindowsError(errno, exists ? temp : where);
    }
    if (fd.valid() && exists &&
        !(KeepOwner(st, fd.get()) && KeepModeAndAttributes(old.get(), st, fd.get()))) {
      fd.reset();
      RemoveTemp(temp);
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
  out.target_ = std::move(where);
  return 0;
}

int File::Append(std::string_view name, File& out) {
  posix::IgnoreWriteSignals();
  Location where;
  if (const int err = Resolved(name, Purpose::kWrite, where); err != 0) return err;
  if (posix::IsReadOnly(where)) return kAccessDenied;
  posix::Fd fd = OpenPlainFile(where, O_WRONLY | O_APPEND | O_CREAT);
  if (!fd.valid()) return posix::WindowsError(errno, where);
  out = File();
  out.handle_ = std::move(fd);
  return 0;
}

// A leftover is a new file that nobody holds: a rewrite under way keeps the lock of
// its new file until it is put in place (CreateBeside), whatever the clocks say.
void File::RemoveLeftovers(std::string_view name) {
  Location where;
  if (posix::HostLocation(name, where) != 0) return;
  const std::string folder_part = posix::FolderPart(where.path);
  const std::string base = TempBase(where.path.substr(folder_part.size()));
  posix::OpenDir dir(where.dir(), (folder_part + ".").c_str());
  if (!dir) return;
  const int folder = dir.fd();
  while (const dirent* entry = dir.Next()) {
    if (!IsTempOf(entry->d_name, base)) continue;
    // Opened to be locked: for reading, or for writing where its mode allows only that.
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    posix::Fd fd(openat(folder, entry->d_name, O_RDONLY | flags));
    if (!fd.valid() && errno == EACCES) fd.reset(openat(folder, entry->d_name, O_WRONLY | flags));
    struct stat st;
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    unlinkat(folder, entry->d_name, 0);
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
  if (faccessat(target_.dir(), target_.path.c_str(), F_OK, 0) != 0 || fsync(handle_.get()) == 0) {
    return 0;
  }
  return errno == ENOSPC ? kDiskFull : kWriteFault;
}

// A rewrite's new file keeps its lock until it is in place: a copy of the descriptor
// holds it (a close reports the failures of writes that went out late, which the
// copy's own close would not).
int File::ShutHandle() {
  posix::Fd keeper;
  if (!temp_.empty()) keeper.reset(fcntl(handle_.get(), F_DUPFD_CLOEXEC, 0));
  const bool closed = handle_.close();
  handle_ = std::move(keeper);
  return closed ? 0 : kWriteFault;
}

int File::PutInPlace() {
  const int result = renameat(temp_.dir(), temp_.path.c_str(), target_.dir(), target_.path.c_str());
  const int err = errno;
  if (result == 0) ForgetPending(temp_);
  handle_.reset();
  return result == 0 ? 0 : posix::WindowsError(err, target_);
}

void File::RemoveNew(const NativeName& temp) noexcept {
  RemoveTemp(temp);
}

}  // namespace host
