// A folder open for reading its entries, closed when it goes.
#pragma once

#include <dirent.h>
#include <fcntl.h>

#include <memory>

#include "host/posix/fd.h"

namespace posix {

class OpenDir {
 public:
  // Opens `path` from the folder `at` (AT_FDCWD for the current folder); an OpenDir that
  // holds nothing (false) where it cannot be opened as a folder.
  OpenDir(int at, const char* path) {
    Fd fd(openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return;
    dir_.reset(fdopendir(fd.get()));
    if (dir_) fd.release();  // the stream closes it now
  }

  explicit operator bool() const { return dir_ != nullptr; }
  // The folder's descriptor, for the *at calls on its entries.
  int fd() const { return dirfd(dir_.get()); }
  // The next entry, "." and ".." among them; nullptr after the last.
  const dirent* Next() { return readdir(dir_.get()); }

 private:
  struct Close {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  std::unique_ptr<DIR, Close> dir_;
};

}  // namespace posix
