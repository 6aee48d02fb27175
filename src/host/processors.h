// How many processors this machine runs programs on.
#pragma once

#include <cstdint>

namespace host {

// The logical processors online now, in every processor group; at least 1.
std::uint32_t ProcessorsOnline();

}  // namespace host
