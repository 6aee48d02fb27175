// The entries of a folder that a FindFirstFileW pattern names.
#pragma once

#include <windows.h>

#include <string>

#include "host/windows/handle.h"

namespace windows {

// Calls `each` with every entry (a WIN32_FIND_DATAW) that `pattern` finds, "." and ".."
// among them where the pattern takes them in; nothing when it finds none.
template <class Each>
void ForEachFound(const std::wstring& pattern, Each each) {
  WIN32_FIND_DATAW found;
  const SearchHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search.valid()) return;
  do {
    each(static_cast<const WIN32_FIND_DATAW&>(found));
  } while (FindNextFileW(search.get(), &found));
}

}  // namespace windows
