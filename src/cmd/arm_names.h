// Names the system-information report gives to ARM machines: the maker of a processor
// core by the implementer code of its main ID register (/proc/cpuinfo's "CPU
// implementer"), and the maker of a board by the vendor prefix of its device tree's
// "compatible" strings.
#pragma once

#include <string_view>

namespace quorvel::cmd {

// "ARM" for 0x41, "Qualcomm" for 0x51, "Apple" for 0x61 …; empty for a code not known.
std::string_view ArmImplementerName(unsigned code);

// "Raspberry Pi" for "raspberrypi", "Pine64" for "pine64" …; the prefix itself when it
// is not known.
std::string_view BoardMakerName(std::string_view vendor_prefix);

}  // namespace quorvel::cmd
