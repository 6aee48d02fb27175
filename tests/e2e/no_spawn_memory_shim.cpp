// Preloaded into the programs: a machine without the memory to start another program,
// where every posix_spawn fails with ENOMEM.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*,
                           const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOMEM;
}
