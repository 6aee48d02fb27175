// Files on Windows: the program's GBK names go to the wide file API as they are, and
// failures come back as Windows' own error numbers.
#include "host/file.h"

#include <windows.h>

#include <utility>

#include "host/codes.h"
#include "host/windows/wide.h"

namespace rt {
namespace {

HANDLE AsHandle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

// The error number for the call that just failed.  A file that another program holds
// open counts as access denied, the number the program reports for a file in use.
int LastError() {
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kAccessDenied;
    case ERROR_SUCCESS:
      return kAccessDenied;  // a failure that names no reason
    default:
      return static_cast<int>(error);
  }
}

// Opens `name` with CreateFileW; 0 or an error number.
int Open(std::string_view name, DWORD access, DWORD share, DWORD disposition,
         std::intptr_t& handle) {
  const std::wstring path = windows::GbkToWide(name);
  const HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  handle = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

}  // namespace

void File::Release(std::intptr_t handle) noexcept {
  CloseHandle(AsHandle(handle));
}

int File::OpenRead(std::string_view name, File& out) {
  std::intptr_t handle = kClosed;
  const int error =
      Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = handle;
  return 0;
}

int File::Create(std::string_view name, File& out) {
  // Windows itself refuses CREATE_ALWAYS over a hidden, system or read-only file (when
  // the new attributes lack them), but Wine does not always (not the first two, nor a
  // read-only file to root): asking first gives the same answer on both.
  const DWORD attributes = GetFileAttributesW(windows::GbkToWide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)) !=
          0) {
    return kAccessDenied;
  }
  std::intptr_t handle = kClosed;
  const int error = Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = handle;
  return 0;
}

int File::Append(std::string_view name, File& out) {
  // A read-only file is refused as Windows refuses it; Wine would let root write it.
  const DWORD attributes = GetFileAttributesW(windows::GbkToWide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return kAccessDenied;
  }
  std::intptr_t handle = kClosed;
  const int error = Open(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = handle;
  return 0;
}

int File::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  const DWORD want = buffer.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(buffer.size());
  DWORD n = 0;
  if (!ReadFile(AsHandle(handle_), buffer.data(), want, &n, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return LastError();
  }
  got = n;
  return 0;
}

int File::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!WriteFile(AsHandle(handle_), bytes.data(), want, &n, nullptr)) return LastError();
    if (n == 0) return kWriteFault;
    bytes.remove_prefix(n);
  }
  return 0;
}

int File::Close() {
  if (!IsOpen()) return 0;
  const HANDLE h = AsHandle(std::exchange(handle_, kClosed));
  return CloseHandle(h) ? 0 : LastError();
}

}  // namespace rt
