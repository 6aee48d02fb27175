// Files on Windows: the program's GBK names go to the wide file API as they are, and
// failures come back as Windows' own error numbers.
#include "host/file.h"

#include <windows.h>

#include <string>
#include <utility>

#include "host/codes.h"
#include "host/windows/handle.h"
#include "host/windows/wide.h"

namespace rt {
namespace {

using windows::Handle;

// The number of hexadecimal digits that end a rewrite's new file's name.
constexpr std::size_t kTempSuffix = 6;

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
int Open(std::string_view name, DWORD access, DWORD share, DWORD disposition, Handle& handle) {
  const std::wstring path = windows::GbkToWide(name);
  handle = Handle(CreateFileW(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.valid() ? 0 : LastError();
}

// 0 for a handle of a plain file on a disk; a console, a pipe or a device is refused
// with 5, and its handle closed.
int RequireDisk(Handle& handle) {
  if (GetFileType(handle.get()) == FILE_TYPE_DISK) return 0;
  handle.reset();
  return kAccessDenied;
}

// The folder part of `wide` (up to its last separator) and the rest.
std::wstring FolderPart(const std::wstring& wide) {
  const auto cut = wide.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? L"" : wide.substr(0, cut + 1);
}

// Creates a new file beside `target` (GBK), named ".NAME.XXXXXX" with kTempSuffix
// hexadecimal digits; its handle and GBK name, or an error number.
int CreateBeside(std::string_view target, Handle& handle, std::string& name) {
  const std::wstring wide = windows::GbkToWide(target);
  const std::wstring folder = FolderPart(wide);
  const std::wstring base = wide.substr(folder.size());
  static unsigned counter = GetTickCount() ^ (GetCurrentProcessId() << 12);
  for (int tries = 0; tries < 100; ++tries) {
    counter = counter * 1103515245u + 12345u;
    wchar_t suffix[kTempSuffix + 2];
    swprintf(suffix, kTempSuffix + 2, L"%06x", (counter >> 8) & 0xFFFFFF);
    const std::wstring temp = folder + L"." + base + L"." + suffix;
    handle = Handle(CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.valid()) {
      name = windows::WideToGbk(temp);
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError();
    }
  }
  return ERROR_FILE_EXISTS;
}

// Whether `name` is the name of a new file of a rewrite of the file named `base`.
bool IsTempOf(std::wstring_view name, const std::wstring& base) {
  const std::size_t head = base.size() + 2;  // "." base "."
  if (name.size() != head + kTempSuffix || name[0] != L'.' || name.substr(1, base.size()) != base ||
      name[head - 1] != L'.') {
    return false;
  }
  return name.substr(head).find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
}

}  // namespace

int File::OpenRead(std::string_view name, File& out) {
  Handle handle;
  int error = Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
  if (error == 0) error = RequireDisk(handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = std::move(handle);
  return 0;
}

// The old file is opened for writing first, without changing it: that gives the
// answer a truncation would have had (a file another program holds, one we may not
// write).  The new bytes go to a file beside it, which Close puts in its place.  Where
// no file can be made beside it, it is kept open to be rewritten where it stands.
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
  Handle old;
  int found = Open(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, old);
  const bool exists = found == 0;
  if (exists) found = RequireDisk(old);
  if (found != 0 && found != ERROR_FILE_NOT_FOUND) return found;
  Handle handle;
  std::string temp;
  const int error = CreateBeside(name, handle, temp);
  if (error == kAccessDenied && exists) {  // rewritten where it stands
    out = File();
    out.handle_ = std::move(old);
    out.empty_first_ = true;
    return 0;
  }
  if (error != 0) return error;
  old.reset();
  out = File();
  out.handle_ = std::move(handle);
  out.temp_ = std::move(temp);
  out.target_ = std::string(name);
  return 0;
}

int File::Append(std::string_view name, File& out) {
  // A read-only file is refused as Windows refuses it; Wine would let root write it.
  const DWORD attributes = GetFileAttributesW(windows::GbkToWide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return kAccessDenied;
  }
  Handle handle;
  int error = Open(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, handle);
  if (error == 0) error = RequireDisk(handle);
  if (error != 0) return error;
  out = File();
  out.handle_ = std::move(handle);
  return 0;
}

void File::RemoveLeftovers(std::string_view name) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::wstring wide = windows::GbkToWide(name);
  const std::wstring folder = FolderPart(wide);
  const std::wstring base = wide.substr(folder.size());
  const std::wstring pattern = folder + L"." + base + L".*";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsTempOf(found.cFileName, base) && CompareFileTime(&found.ftLastWriteTime, &now) < 0) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

int File::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  const DWORD want = buffer.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(buffer.size());
  DWORD n = 0;
  if (!ReadFile(handle_.get(), buffer.data(), want, &n, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return LastError();
  }
  got = n;
  return 0;
}

int File::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!WriteFile(handle_.get(), bytes.data(), want, &n, nullptr)) return LastError();
    if (n == 0) return kWriteFault;
    bytes.remove_prefix(n);
  }
  return 0;
}

// The handle stands at the file's start: cutting it there empties the file.
int File::EmptyInPlace() {
  return SetEndOfFile(handle_.get()) ? 0 : LastError();
}

int File::FlushRewrite() {
  return FlushFileBuffers(handle_.get()) ? 0 : LastError();
}

int File::ShutHandle() {
  return handle_.close() ? 0 : LastError();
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

void File::RemoveNew(const std::string& temp) noexcept {
  DeleteFileW(windows::GbkToWide(temp).c_str());
}

}  // namespace rt
