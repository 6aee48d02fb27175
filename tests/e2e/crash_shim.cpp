// A library preloaded (LD_PRELOAD) into the programs under test, and into the command
// interpreter they run, that counts the calls that change files and makes one of them
// go wrong.  The count is shared by every process of a run through a small file.
//
//   QUORVEL_SHIM_COUNTER  the count's file: 8 bytes, zero at the start of a run
//   QUORVEL_SHIM_AT       the number of the call to go wrong (1, 2, ...); 0 for none
//   QUORVEL_SHIM_MODE     "kill": that call, of any kind, ends the whole run (SIGKILL to
//                         the process group) before it is made;
//                         "enospc": only writes to plain files are counted, and that
//                         one fails with ENOSPC;
//                         "eio": only reads of plain files are counted, and that one
//                         fails with EIO
//   QUORVEL_SHIM_LOG      a file that gets one line for the call that went wrong: its
//                         kind and the file's path (of a rename: "FROM -> TO", as the
//                         call names them); with QUORVEL_SHIM_AT 0, one line for every
//                         call counted, in order
//
// Without the count, QUORVEL_SHIM_STALL makes the first write to a plain file whose path
// holds its text stop for good, before anything is written: the line "stall:PID PATH"
// goes to QUORVEL_SHIM_LOG, and the process waits for a signal to end it.
//
// Counted in "kill" mode: opens for writing, creat, writes to plain files, rename,
// unlink, mkdir of a folder not there yet, link, truncation, fsync, and changes of mode,
// owner and extended attributes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "libc_names.h"

namespace {

std::uint64_t* count_ = nullptr;
std::uint64_t at_ = 0;
enum class Mode { kKill, kEnospc, kEio };
Mode mode_ = Mode::kKill;

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The text of QUORVEL_SHIM_STALL; null when no write stalls.
const char* stall_ = nullptr;

__attribute__((constructor)) void Start() {
  stall_ = std::getenv("QUORVEL_SHIM_STALL");
  const char* counter = std::getenv("QUORVEL_SHIM_COUNTER");
  const char* at = std::getenv("QUORVEL_SHIM_AT");
  const char* mode = std::getenv("QUORVEL_SHIM_MODE");
  if (counter == nullptr || at == nullptr) return;
  at_ = std::strtoull(at, nullptr, 10);
  if (mode != nullptr && std::strcmp(mode, "enospc") == 0) mode_ = Mode::kEnospc;
  if (mode != nullptr && std::strcmp(mode, "eio") == 0) mode_ = Mode::kEio;
  static auto real_open = Real<int (*)(const char*, int, ...)>(libc_names::kOpen);
  const int fd = real_open(counter, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* map = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map != MAP_FAILED) count_ = static_cast<std::uint64_t*>(map);
}

void Log(const char* kind, const char* path) {
  const char* log = std::getenv("QUORVEL_SHIM_LOG");
  if (log == nullptr) return;
  static auto real_open = Real<int (*)(const char*, int, ...)>(libc_names::kOpen);
  static auto real_write = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const int fd = real_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char line[8300];
  const int n = std::snprintf(line, sizeof line, "%s %s\n", kind, path != nullptr ? path : "");
  if (n > 0) real_write(fd, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
  close(fd);
}

std::string_view FdPath(int fd, char (&buffer)[4096]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, buffer, sizeof buffer - 1);
  buffer[n > 0 ? n : 0] = '\0';
  return buffer;
}

// Counts a call in "kill" mode; the chosen one ends the run.
void Changing(const char* kind, const char* path) {
  if (count_ == nullptr || mode_ != Mode::kKill) return;
  const std::uint64_t n = __atomic_add_fetch(count_, 1, __ATOMIC_SEQ_CST);
  if (at_ == 0) Log(kind, path);
  if (n != at_) return;
  Log(kind, path);
  kill(0, SIGKILL);
  raise(SIGKILL);
}

void ChangingFd(const char* kind, int fd) {
  if (count_ == nullptr || mode_ != Mode::kKill) return;
  char path[4096];
  FdPath(fd, path);
  Changing(kind, path);
}

bool IsPlainFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Counts a call in "enospc" or "eio" mode; true for the chosen one, which then fails.
bool Fails(const char* kind, int fd) {
  const std::uint64_t n = __atomic_add_fetch(count_, 1, __ATOMIC_SEQ_CST);
  char path[4096];
  if (at_ == 0) Log(kind, FdPath(fd, path).data());
  if (n != at_) return false;
  Log(kind, FdPath(fd, path).data());
  return true;
}

bool Writes(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// "FROM -> TO" for the log, in `buffer`.
const char* Renaming(const char* from, const char* to, char (&buffer)[8200]) {
  std::snprintf(buffer, sizeof buffer, "%s -> %s", from, to);
  return buffer;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Changing("open", path);
  static auto real = Real<int (*)(const char*, int, ...)>(libc_names::kOpen);
  return real(path, flags, mode);
}

#if !QUORVEL_FILE_CALLS_RENAMED
// Where `open` keeps its own name, programs built for 64-bit offsets call this one.
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Changing("open", path);
  static auto real = Real<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}
#endif

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Changing("open", path);
  static auto real = Real<int (*)(int, const char*, int, ...)>(libc_names::kOpenat);
  return real(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  Changing("creat", path);
  static auto real = Real<int (*)(const char*, mode_t)>(libc_names::kCreat);
  return real(path, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (stall_ != nullptr && IsPlainFile(fd)) {
    char path[4096];
    if (FdPath(fd, path).find(stall_) != std::string_view::npos) {
      char kind[32];
      std::snprintf(kind, sizeof kind, "stall:%d", static_cast<int>(getpid()));
      Log(kind, path);
      for (;;) pause();
    }
  }
  if (count_ != nullptr && IsPlainFile(fd)) {
    if (mode_ == Mode::kEnospc) {
      if (Fails("write", fd)) {
        errno = ENOSPC;
        return -1;
      }
    } else {
      ChangingFd("write", fd);
    }
  }
  return real(fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  if (count_ != nullptr && mode_ == Mode::kEio && IsPlainFile(fd) && Fails("read", fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, data, size);
}

int rename(const char* from, const char* to) {
  char both[8200];
  Changing("rename", Renaming(from, to, both));
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  char both[8200];
  Changing("rename", Renaming(from, to, both));
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return real(from_dir, from, to_dir, to);
}

int unlink(const char* path) {
  Changing("unlink", path);
  static auto real = Real<int (*)(const char*)>("unlink");
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Changing("unlink", path);
  static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  return real(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (access(path, F_OK) != 0) Changing("mkdir", path);  // one that is there changes nothing
  static auto real = Real<int (*)(const char*, mode_t)>("mkdir");
  return real(path, mode);
}

int link(const char* from, const char* to) {
  Changing("link", to);
  static auto real = Real<int (*)(const char*, const char*)>("link");
  return real(from, to);
}

int ftruncate(int fd, off_t size) {
  ChangingFd("ftruncate", fd);
  static auto real = Real<int (*)(int, off_t)>(libc_names::kFtruncate);
  return real(fd, size);
}

int fsync(int fd) {
  ChangingFd("fsync", fd);
  static auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

int chmod(const char* path, mode_t mode) {
  Changing("chmod", path);
  static auto real = Real<int (*)(const char*, mode_t)>("chmod");
  return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
  ChangingFd("fchmod", fd);
  static auto real = Real<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  ChangingFd("fchown", fd);
  static auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
  return real(fd, owner, group);
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) {
  Changing("setxattr", path);
  static auto real = Real<int (*)(const char*, const char*, const void*, size_t, int)>("setxattr");
  return real(path, name, value, size, flags);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  ChangingFd("fsetxattr", fd);
  static auto real = Real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  return real(fd, name, value, size, flags);
}

}  // extern "C"
