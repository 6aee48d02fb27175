// Files on Windows: the program's GBK names go to the wide file API as they are (a name
// on the scratch drive in the scratch folder), and failures come back as Windows' own
// error numbers.
#include "host/file.h"

#include <windows.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/windows/ending.h"
#include "host/windows/handle.h"
#include "host/windows/scratch.h"
#include "host/windows/search.h"
#include "host/windows/wide.h"

namespace host {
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

// The new files of rewrites not yet put in place or removed, for the end step, which
// removes them: a few at a time are enough for the program.  Changed under the end lock.
struct PendingRewrite {
  bool used = false;
  HANDLE handle = nullptr;  // while the rewrite writes to it
  std::wstring path;
};
std::array<PendingRewrite, 4> pending;

// Removes the new file of `p`: one still open is marked to go when it is closed (at the
// latest when the program ends), one already closed goes at once.  For a caller that
// holds the end lock.
void RemovePending(PendingRewrite& p) {
  FILE_DISPOSITION_INFO remove{TRUE};
  if (p.handle == nullptr ||
      !SetFileInformationByHandle(p.handle, FileDispositionInfo, &remove, sizeof remove)) {
    DeleteFileW(p.path.c_str());
  }
  p.used = false;
}

// The end step: removes the new files of the rewrites under way.
void RemovePendingRewrites(bool) {
  for (PendingRewrite& p : pending) {
    if (p.used) RemovePending(p);
  }
}

// Notes the new file `path`, open as `handle`, for the end step.
void NotePending(HANDLE handle, const std::wstring& path) {
  windows::AtEnd(windows::EndStep::kRewrites, RemovePendingRewrites);
  windows::CatchConsoleEvents();
  const windows::EndLock lock;
  for (PendingRewrite& p : pending) {
    if (p.used) continue;
    p = {true, handle, path};
    return;
  }
}

// The new file `path` is closed (`forget` false) or gone: put in place or removed.  For
// a caller that holds the end lock.
void UpdatePending(const std::wstring& path, bool forget) {
  for (PendingRewrite& p : pending) {
    if (!p.used || p.path != path) continue;
    p.handle = nullptr;
    if (forget) p.used = false;
  }
}

// Opens `name` with CreateFileW; 0 or an error number.
int Open(std::string_view name, DWORD access, DWORD share, DWORD disposition, Handle& handle) {
  const std::wstring path = windows::FilePath(name);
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

// Creates a new file beside `wide`, named ".NAME.XXXXXX" with kTempSuffix hexadecimal
// digits; its handle and path, or an error number.  It shares no deletion while it is
// open, which tells RemoveLeftovers that it is no leftover, and it is noted for the end
// step until it is put in place or removed.  One that is to replace a file is opened to
// take the old one's owner and access rules as well (KeepSecurity).
int CreateBeside(const std::wstring& wide, bool replacing, Handle& handle, std::wstring& name) {
  const DWORD access =
      GENERIC_WRITE | DELETE | (replacing ? READ_CONTROL | WRITE_DAC | WRITE_OWNER : DWORD{0});
  const std::wstring folder = FolderPart(wide);
  const std::wstring base = wide.substr(folder.size());
  static unsigned counter = GetTickCount() ^ (GetCurrentProcessId() << 12);
  for (int tries = 0; tries < 100; ++tries) {
    counter = counter * 1103515245u + 12345u;
    wchar_t suffix[kTempSuffix + 2];
    swprintf(suffix, kTempSuffix + 2, L"%06x", (counter >> 8) & 0xFFFFFF);
    const std::wstring temp = folder + L"." + base + L"." + suffix;
    handle = Handle(CreateFileW(temp.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.valid()) {
      name = temp;
      NotePending(handle.get(), name);
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError();
    }
  }
  return ERROR_FILE_EXISTS;
}

// The parts `what` of the security of the file `handle`, as a self-relative security
// descriptor; empty where they cannot be read.
std::vector<char> SecurityOf(const Handle& handle, SECURITY_INFORMATION what) {
  std::vector<char> descriptor(256);
  DWORD need = 0;
  while (!GetKernelObjectSecurity(handle.get(), what, descriptor.data(),
                                  static_cast<DWORD>(descriptor.size()), &need)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || need <= descriptor.size()) return {};
    descriptor.resize(need);
  }
  return descriptor;
}

// The owner that the security descriptor `descriptor` names; nullptr for none.
PSID OwnerOf(std::vector<char>& descriptor) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (descriptor.empty() || !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted)) {
    return nullptr;
  }
  return owner;
}

// Gives the new file `fresh` the owner and the access rules (the DACL) of the old file
// `old`, before it takes the old one's place: a rename keeps the new file's own, and
// ReplaceFileW does not carry them everywhere (not under Wine).  False where they cannot
// be read or given, and where the owner did not take (Windows refuses another user's
// owner; Wine takes it without a word and keeps its own).
bool KeepSecurity(const Handle& old, const Handle& fresh) {
  constexpr SECURITY_INFORMATION kRules = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  std::vector<char> wanted = SecurityOf(old, kRules);
  if (wanted.empty() || !SetKernelObjectSecurity(fresh.get(), kRules, wanted.data())) return false;
  std::vector<char> given = SecurityOf(fresh, OWNER_SECURITY_INFORMATION);
  const PSID want = OwnerOf(wanted);
  const PSID got = OwnerOf(given);
  return want != nullptr && got != nullptr && EqualSid(want, got);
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
// write), and a handle that reads its owner and access rules (GENERIC_WRITE carries
// READ_CONTROL).  The new bytes go to a file beside it, which Close puts in its place
// with those.  Where no new file can be made beside it or given them, or the old file
// has other names (hard links) that a new file would part from it, the old one is kept
// open to be rewritten where it stands.
int File::Create(std::string_view name, File& out) {
  // Windows itself refuses CREATE_ALWAYS over a hidden, system or read-only file (when
  // the new attributes lack them), but Wine does not always (not the first two, nor a
  // read-only file to root): asking first gives the same answer on both.
  const std::wstring target = windows::FilePath(name);
  const DWORD attributes = GetFileAttributesW(target.c_str());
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
  BY_HANDLE_FILE_INFORMATION info{};
  if (exists && !GetFileInformationByHandle(old.get(), &info)) return LastError();
  Handle handle;
  std::wstring temp;
  if (!exists || info.nNumberOfLinks <= 1) {
    const int error = CreateBeside(target, exists, handle, temp);
    if (error != 0 && !(error == kAccessDenied && exists)) return error;
    if (handle.valid() && exists && !KeepSecurity(old, handle)) {
      RemoveNew(temp);
      handle.reset();
    }
  }
  out = File();
  if (!handle.valid()) {  // rewritten where it stands
    out.handle_ = std::move(old);
    out.empty_first_ = true;
    return 0;
  }
  old.reset();
  out.handle_ = std::move(handle);
  out.temp_ = std::move(temp);
  out.target_ = target;
  return 0;
}

int File::Append(std::string_view name, File& out) {
  // A read-only file is refused as Windows refuses it; Wine would let root write it.
  const DWORD attributes = GetFileAttributesW(windows::FilePath(name).c_str());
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

// A new file that a rewrite under way holds open cannot be deleted (CreateBeside): what
// can be is a leftover, whatever the clocks say.
void File::RemoveLeftovers(std::string_view name) {
  const std::wstring wide = windows::FilePath(name);
  const std::wstring folder = FolderPart(wide);
  const std::wstring base = wide.substr(folder.size());
  windows::ForEachFound(folder + L"." + base + L".*", [&](const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsTempOf(found.cFileName, base)) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  });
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
  const windows::EndLock lock;
  const bool closed = handle_.close();
  if (!temp_.empty()) UpdatePending(temp_, false);
  return closed ? 0 : LastError();
}

// The new file carries the old one's owner and access rules already (Create).
// ReplaceFileW keeps the old file's attributes and creation time as well; MoveFileExW
// makes a new file, or replaces the old one where ReplaceFileW cannot.
int File::PutInPlace() {
  const windows::EndLock lock;
  if (ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr) ||
      MoveFileExW(temp_.c_str(), target_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    UpdatePending(temp_, true);
    return 0;
  }
  return LastError();
}

// Called before the handle is closed: an open new file is removed through its handle.
void File::RemoveNew(const NativeName& temp) noexcept {
  const windows::EndLock lock;
  for (PendingRewrite& p : pending) {
    if (p.used && p.path == temp) {
      RemovePending(p);
      return;
    }
  }
  DeleteFileW(temp.c_str());
}

}  // namespace host
