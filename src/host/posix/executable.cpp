#include "host/posix/executable.h"

#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include <climits>
#include <cstdlib>
#include <memory>

#include "host/posix/paths.h"

namespace posix {

std::string ExecutableFolder(const char* proc_link, const char* exec_name) {
  if (proc_link != nullptr) {
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(proc_link, path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
      path.resize(static_cast<std::size_t>(n));
      return FolderPart(path);
    }
  }
  // The name given to execve: absolute, or relative to the folder the program started
  // in, which it never leaves, so it still leads to the file that was started.  Only
  // someone who may write the folder holding that file could make it lead elsewhere
  // since, and they could as well replace the quorvel-cmd beside it.  argv[0] is not
  // used: whoever starts the program chooses it freely.
  if (exec_name != nullptr && exec_name[0] != '\0') {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(exec_name, nullptr),
                                                           &std::free);
    struct stat st;
    if (real != nullptr && ::stat(real.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      return FolderPart(real.get());
    }
  }
  return "";
}

std::string ExecutableFolder() {
  const char* exec_name = nullptr;
#if defined(__linux__)
  exec_name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
#endif
  return ExecutableFolder("/proc/self/exe", exec_name);
}

}  // namespace posix
