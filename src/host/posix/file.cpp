#include "host/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "host/posix/fd.h"
#include "host/posix/paths.h"

namespace rt {
namespace {

// `path` with the symbolic links of its last part followed, even to a file not there
// yet: a rewrite replaces the file a link names, as writing through the link would.
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(4096, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : posix::FolderPart(path) + link;
  }
  return path;
}

// Opens `path` without waiting for a pipe's other end, and keeps it open only if it
// is a plain file; then reads and writes wait again.  -1 with errno set, EACCES for
// anything but a plain file.
int OpenPlainFile(const std::string& path, int flags) {
  posix::Fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return -1;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return -1;
  }
  const int status = fcntl(fd.get(), F_GETFL);
  if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
  return fd.release();
}

// A new file beside `target`, named ".NAME.XXXXXX" (six random letters and digits),
// made with `mode` less the umask.  Its descriptor and name, or -1 with errno set.
int CreateBeside(const std::string& target, mode_t mode, std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (getpid() << 16)));
  const std::string folder = posix::FolderPart(target);
  std::string base = target.substr(folder.size());
  // The name's length stays within a file name's limit, cut at a character's start.
  if (base.size() > 240) {
    std::size_t cut = 240;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  for (int tries = 0; tries < 100; ++tries) {
    name = folder + "." + base + ".";
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new file `fd` the owner of the old file `old`; false where the system does
// not let us.
bool KeepOwner(const struct stat& st, int fd) {
  return fchown(fd, st.st_uid, st.st_gid) == 0;
}

// Gives the new file `fd` what the old file `old` had besides its owner: permission
// bits and extended attributes, the hidden and system bits among them.
void KeepModeAndAttributes(int old, const struct stat& st, int fd) {
  [[maybe_unused]] const int mode = fchmod(fd, st.st_mode & 07777);
  std::vector<char> names(1024);
  ssize_t n;
  while ((n = flistxattr(old, names.data(), names.size())) < 0 && errno == ERANGE &&
         names.size() < (1u << 20)) {
    names.resize(names.size() * 4);
  }
  if (n <= 0) return;
  std::vector<char> value(1024);
  for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
    const char* attribute = names.data() + at;
    at += std::char_traits<char>::length(attribute) + 1;
    ssize_t size;
    while ((size = fgetxattr(old, attribute, value.data(), value.size())) < 0 && errno == ERANGE &&
           value.size() < (1u << 20)) {
      value.resize(value.size() * 4);
    }
    if (size >= 0) {
      [[maybe_unused]] const int set =
          fsetxattr(fd, attribute, value.data(), static_cast<std::size_t>(size), 0);
    }
  }
}

}  // namespace

void File::Discard() noexcept {
  if (IsOpen()) ::close(static_cast<int>(std::exchange(handle_, kClosed)));
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
}

int File::OpenRead(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  const int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) return posix::WindowsError(errno, path);
  out = File();
  out.handle_ = fd;
  return 0;
}

// The old file is opened for writing first, without changing it: the system's answer
// to that is the answer a truncation would have had, and the open file gives its
// owner, mode and attributes to the new one.  Where the new file cannot be made beside
// it or given its owner (a folder the user may not write, holding a file he may; a
// file of another user), or the file has other names (hard links) that a new file
// would part from it, it is emptied and rewritten where it stands, as before.
int File::Create(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  path = FinalTarget(std::move(path));
  if ((posix::GetAttributes(path) & (posix::kHidden | posix::kSystem)) != 0) {
    return kAccessDenied;
  }
  if (posix::IsReadOnly(path)) return kAccessDenied;

  posix::Fd old(OpenPlainFile(path, O_WRONLY));
  if (old.get() < 0 && errno != ENOENT) return posix::WindowsError(errno, path);
  const bool exists = old.get() >= 0;
  struct stat st {};
  if (exists && fstat(old.get(), &st) != 0) return posix::WindowsError(errno, path);

  std::string temp;
  int fd = -1;
  if (!exists || st.st_nlink <= 1) {
    fd = CreateBeside(path, exists ? 0600 : 0666, temp);
    if (fd < 0 && (!exists || (errno != EACCES && errno != EPERM))) {
      return posix::WindowsError(errno, exists ? temp : path);
    }
    if (fd >= 0 && exists && !KeepOwner(st, fd)) {
      ::close(fd);
      ::unlink(temp.c_str());
      fd = -1;
    }
  }
  out = File();
  if (fd < 0) {  // rewritten where it stands
    if (ftruncate(old.get(), 0) != 0) return posix::WindowsError(errno, path);
    out.handle_ = old.release();
    return 0;
  }
  if (exists) KeepModeAndAttributes(old.get(), st, fd);
  out.handle_ = fd;
  out.temp_ = std::move(temp);
  out.target_ = path;
  return 0;
}

int File::Append(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  if (posix::IsReadOnly(path)) return kAccessDenied;
  const int fd = OpenPlainFile(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) return posix::WindowsError(errno, path);
  out = File();
  out.handle_ = fd;
  return 0;
}

int File::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return kReadFault;
  }
}

int File::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno == ENOSPC ? kDiskFull : kWriteFault;
      Discard();
      return error;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A rewrite's new file reaches the disk before it takes an old file's place, so that
// not even a crash of the machine leaves the old bytes replaced by a part of the new
// ones.  A file that was not there has nothing to lose: it goes without the wait (the
// batch files and the report of every start, made and deleted).
int File::FlushRewrite() {
  if (access(target_.c_str(), F_OK) != 0 || fsync(static_cast<int>(handle_)) == 0) return 0;
  return errno == ENOSPC ? kDiskFull : kWriteFault;
}

int File::ShutHandle() {
  const int fd = static_cast<int>(std::exchange(handle_, kClosed));
  return ::close(fd) == 0 ? 0 : kWriteFault;
}

int File::PutInPlace() {
  return ::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : posix::WindowsError(errno, target_);
}

}  // namespace rt
