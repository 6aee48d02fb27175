#include "host/windows/scratch.h"

#include <cwctype>
#include <string>
#include <vector>

#include "host/file.h"
#include "host/windows/ending.h"
#include "host/windows/handle.h"
#include "host/windows/search.h"
#include "host/windows/wide.h"

namespace windows {
namespace {

constexpr std::wstring_view kStem = L"quorvel-";

// The folder held, and its path without the final backslash.
Handle held;
std::wstring held_path;
std::wstring held_name;  // the path with the final backslash, for ScratchPath

// The value of the environment variable `name`; empty when it is not set.
std::wstring Environment(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// The places to try, in order, each ending in a backslash: the second made where it is
// missing.
std::vector<std::wstring> Places() {
  std::vector<std::wstring> places;
  std::wstring temp(32768, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
  if (n > 0 && n < temp.size()) places.push_back(WithBackslash(temp.substr(0, n)));
  std::wstring local = Environment(L"LOCALAPPDATA");
  if (local.empty()) {
    if (const std::wstring profile = Environment(L"USERPROFILE"); !profile.empty()) {
      local = profile + L"\\AppData\\Local";
    }
  }
  if (!local.empty()) {
    const std::wstring own = WithBackslash(local) + L"Temp\\";
    if (places.empty() || places.front() != own) {
      CreateDirectoryW(own.c_str(), nullptr);  // made where the profile lacks it (Wine's)
      places.push_back(own);
    }
  }
  return places;
}

// Whether `name` is of the folders' pattern: "quorvel-", digits, "-", digits.
bool IsScratchName(std::wstring_view name) {
  if (!name.starts_with(kStem)) return false;
  name.remove_prefix(kStem.size());
  const std::size_t dash = name.find(L'-');
  if (dash == 0 || dash == std::wstring_view::npos || dash + 1 == name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i != dash && !std::iswdigit(name[i])) return false;
  }
  return true;
}

// Removes the files in the folder `path` (no final backslash); links are left alone.
void EmptyFolder(const std::wstring& path) {
  ForEachFound(path + L"\\*", [&](const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      const std::wstring file = path + L"\\" + found.cFileName;
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    }
  });
}

// Removes the folders of the pattern in `place` that nobody holds: opening one for
// deletion is refused while its instance holds it.
void Sweep(const std::wstring& place) {
  ForEachFound(place + L"quorvel-*", [&](const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !IsScratchName(found.cFileName)) {
      return;
    }
    const std::wstring folder = place + found.cFileName;
    // Opened for deletion, as a test only: while it is open, nobody else may list the
    // folder.
    if (!Handle(CreateFileW(folder.c_str(), DELETE | FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr))
             .valid()) {
      return;
    }
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
  });
}

// The end step: lets go of the folder and removes it with the files in it.
void RemoveHeld(bool) {
  if (held_path.empty()) return;
  held.reset();
  EmptyFolder(held_path);
  RemoveDirectoryW(held_path.c_str());
  held_path.clear();
  held_name.clear();
}

// Makes the folder in `place` and holds it; 0 or the system's error.  The sweep and the
// making are one instance's at a time (a mutex of the session), so that no sweep finds
// a folder made but not yet held.
DWORD MakeIn(const std::wstring& place) {
  static const Handle mutex(CreateMutexW(nullptr, FALSE, L"Local\\QuorvelScratchFolders"));
  const bool locked =
      mutex.valid() && (WaitForSingleObject(mutex.get(), INFINITE) & ~WAIT_ABANDONED) == 0;
  if (locked) Sweep(place);
  const std::wstring stem =
      place + std::wstring(kStem) + std::to_wstring(GetCurrentProcessId()) + L"-";
  DWORD error = ERROR_ALREADY_EXISTS;
  std::wstring path;
  for (unsigned i = 0; i < 100 && error == ERROR_ALREADY_EXISTS; ++i) {
    path = stem + std::to_wstring(i);
    error = CreateDirectoryW(path.c_str(), nullptr) ? 0 : GetLastError();
  }
  if (error == 0) {
    const EndLock lock;
    Handle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (folder.valid()) {
      held = std::move(folder);
      held_path = path;
      held_name = path + L"\\";
    } else {
      error = GetLastError();
      RemoveDirectoryW(path.c_str());
    }
  }
  if (locked) ReleaseMutex(mutex.get());
  return error;
}

}  // namespace

bool MakeScratch(ScratchFailure& failure) {
  if (!held_path.empty()) return true;
  AtEnd(EndStep::kScratch, RemoveHeld);
  CatchConsoleEvents();
  const std::vector<std::wstring> places = Places();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const DWORD error = MakeIn(places[i]);
    if (error == 0) return true;
    if (i == 0) failure = {places[i].substr(0, places[i].size() - 1), error};
  }
  if (places.empty()) failure = {L"%TEMP%", ERROR_PATH_NOT_FOUND};
  return false;
}

const std::wstring& ScratchPath() {
  return held_name;
}

std::wstring FilePath(std::string_view name) {
  if (name.starts_with(host::kScratchDrive)) {
    if (held_name.empty()) return L"";
    return held_name + GbkToWide(name.substr(host::kScratchDrive.size()));
  }
  return GbkToWide(name);
}

}  // namespace windows
