#include "host/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "host/codes.h"
#include "host/posix/attributes.h"
#include "host/posix/paths.h"

namespace rt {

void File::Release(std::intptr_t handle) noexcept {
  ::close(static_cast<int>(handle));
}

int File::OpenRead(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return posix::WindowsError(errno, path);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  out = File();
  out.handle_ = fd;
  return 0;
}

int File::Create(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  if ((posix::GetAttributes(path) & (posix::kHidden | posix::kSystem)) != 0) {
    return kAccessDenied;
  }
  if (posix::IsReadOnly(path)) return kAccessDenied;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return posix::WindowsError(errno, path);
  out = File();
  out.handle_ = fd;
  return 0;
}

int File::Append(std::string_view name, File& out) {
  std::string path;
  if (const int err = posix::HostPath(name, path); err != 0) return err;
  if (posix::IsReadOnly(path)) return kAccessDenied;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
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
      return errno == ENOSPC ? kDiskFull : kWriteFault;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int File::Close() {
  if (!IsOpen()) return 0;
  const int fd = static_cast<int>(std::exchange(handle_, kClosed));
  return ::close(fd) == 0 ? 0 : kWriteFault;
}

}  // namespace rt
