/*
 * Counts the online processors through sysconf, giving one when it fails or reports fewer.
 */
#include <unistd.h>

#include "host/processors.h"

namespace host {

std::uint32_t ProcessorsOnline() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online >= 1 ? static_cast<std::uint32_t>(online) : 1;
}

}  // namespace host
