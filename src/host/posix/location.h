// Where the system finds a file: a path, looked up from a folder the program holds open
// or from the current folder.
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>

#include "host/posix/fd.h"

namespace posix {

// `path` from the folder that `folder` holds, or from the current folder when it holds
// none; an absolute path goes from the root either way.  A held folder is reached by its
// descriptor, never by its name: renaming it or putting something else in its place
// changes nothing here.
struct Location {
  std::shared_ptr<const Fd> folder;
  std::string path;

  // The folder's descriptor for the *at calls: AT_FDCWD for the current folder.
  int dir() const { return folder ? folder->get() : AT_FDCWD; }
  bool empty() const { return path.empty(); }
  void clear() {
    folder.reset();
    path.clear();
  }
  // The same folder, another path.
  Location With(std::string other) const { return {folder, std::move(other)}; }
};

}  // namespace posix
