// Gathering the facts of the system-information report from the running host.
#pragma once

#include "cmd/report.h"

namespace quorvel::cmd {

// Reads the host's files (/proc, /sys: DMI, the device tree, cpufreq; /etc/os-release),
// uname, the boot time, the locale and the time zone.  What cannot be read stays empty.
HostFacts GatherHostFacts();

}  // namespace quorvel::cmd
