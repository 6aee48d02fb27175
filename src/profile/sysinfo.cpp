#include "profile/sysinfo.h"

#include "main/state.h"

namespace quorvel {

// Counts a system-information request in SYSMSGNUM; nothing is captured or shown.
void CaptureAndShowSystemInfo() { SYSMSGNUM = static_cast<std::uint16_t>(SYSMSGNUM + 1); }

}  // namespace quorvel
