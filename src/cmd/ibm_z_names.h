// Names the system-information report gives to IBM Z machines: the model of a machine by
// the machine type its processors report in /proc/cpuinfo ("machine = 8561").
#pragma once

#include <string_view>

namespace quorvel::cmd {

// "z15" for "8561", "z16 A02" for "3932" …; empty for a type not known.
std::string_view IbmZModelName(std::string_view machine_type);

}  // namespace quorvel::cmd
