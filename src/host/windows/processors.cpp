/*
 * Counts the active processors across all processor groups; a result of zero becomes one.
 */
#include <windows.h>

#include "host/processors.h"

namespace host {

std::uint32_t ProcessorsOnline() {
  const DWORD online = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return online >= 1 ? static_cast<std::uint32_t>(online) : 1;
}

}  // namespace host
