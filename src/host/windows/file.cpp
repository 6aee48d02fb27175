// Files on Windows: the program's GBK names go to the wide file API as they are, and
// failures come back as Windows' own error numbers.
#include "host/file.h"

#include <windows.h>

#include <string>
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

// A handle of a plain file on a disk, or 0: a console, a pipe or a device is refused
// with 5.  The handle is closed when it is refused.
int RequireDisk(std::intptr_t handle) {
  if (GetFileType(AsHandle(handle)) == FILE_TYPE_DISK) return 0;
  CloseHandle(AsHandle(handle));
  return kAccessDenied;
}

// Creates a new file beside `target` (GBK), named ".NAME.XXXXXX" with six hexadecimal
// digits; its handle and GBK name, or an error number.
int CreateBeside(std::string_view target, std::intptr_t& handle, std::string& name) {
  const std::wstring wide = windows::GbkToWide(target);
  const auto cut = wide.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? L"" : wide.substr(0, cut + 1);
  const std::wstring base = wide.substr(folder.size());
  static unsigned counter = GetTickCount() ^ (GetCurrentProcessId() << 12);
  for (int tries = 0; tries < 100; ++tries) {
    counter = counter * 1103515245u + 12345u;
    wchar_t suffix[8];
    swprintf(suffix, 8, L"%06x", (counter >> 8) & 0xFFFFFF);
    const std::wstring temp = folder + L"." + base + L"." + suffix;
    const HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle = reinterpret_cast<std::intptr_t>(h);
      name = windows::WideToGbk(temp);
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError();
    }
  }
  return ERROR_FILE_EXISTS;
}

}  // namespace

void File::Discard() noexcept {
  if (IsOpen()) CloseHandle(AsHandle(std::exchange(handle_, kClosed)));
  if (!temp_.empty()) DeleteFileW(windows::GbkToWide(temp_).c_str());
  temp_.clear();
  target_.clear();
}

int File::OpenRead(std::string_view name, File& out) {
  std::intptr_t handle = kClosed;
  int error = Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
  if (error == 0) error = RequireDisk(handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = handle;
  return 0;
}

// The old file is opened for writing first, without changing it: that gives the
// answer a truncation would have had (a file another program holds, one we may not
// write).  The new bytes go to a file beside it, which Close puts in its place.  Where
// no file can be made beside it, it is rewritten where it stands, as before.
int File::Create(std::string_view name, File& out) {
  // Windows itself refuses CREATE_ALWAYS over a hidden, system or read-only file (when
  // the new attributes lack them), but Wine does not always (not the first two, nor a
  // read-only file to root): asking first gives the same answer on both.
  const DWORD attributes = GetFileAttributesW(windows::GbkToWide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
       (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)) !=
           0)) {
    return kAccessDenied;
  }
  std::intptr_t old = kClosed;
  int found = Open(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, old);
  const bool exists = found == 0;
  if (exists) found = RequireDisk(old);
  if (found != 0 && found != ERROR_FILE_NOT_FOUND) return found;
  if (exists) CloseHandle(AsHandle(old));
  std::intptr_t handle = kClosed;
  std::string temp;
  int error = CreateBeside(name, handle, temp);
  if (error == kAccessDenied && exists) {
    error = Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, handle);
    temp.clear();
  }
  if (error != 0) return error;
  out = File();
  out.handle_ = handle;
  if (!temp.empty()) {
    out.temp_ = std::move(temp);
    out.target_ = std::string(name);
  }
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
  int error = Open(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, handle);
  if (error == 0) error = RequireDisk(handle);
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
    int error = 0;
    if (!WriteFile(AsHandle(handle_), bytes.data(), want, &n, nullptr)) {
      error = LastError();
    } else if (n == 0) {
      error = kWriteFault;
    }
    if (error != 0) {
      Discard();
      return error;
    }
    bytes.remove_prefix(n);
  }
  return 0;
}

int File::FlushRewrite() {
  return FlushFileBuffers(AsHandle(handle_)) ? 0 : LastError();
}

int File::ShutHandle() {
  return ::CloseHandle(AsHandle(std::exchange(handle_, kClosed))) ? 0 : LastError();
}

// ReplaceFileW keeps the old file's attributes, security and creation time; MoveFileExW
// makes a new file, or replaces the old one where ReplaceFileW cannot.
int File::PutInPlace() {
  const std::wstring target = windows::GbkToWide(target_);
  const std::wstring temp = windows::GbkToWide(temp_);
  if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr) ||
      MoveFileExW(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return LastError();
}

}  // namespace rt
