#pragma once

#include <cstdint>
#include <optional>

namespace quorvel {

// Step 3 of START: sets HE from the core-count file, or asks for it on a first run.
void CORECOUNT();
// The count the core-count file holds, read under the drive lock, changing no file;
// none where no file is there or it holds no count (a first run has yet to store one).
std::optional<std::uint16_t> STOREDCOUNT();
// Menu choice 3: the user enters the core count anew.
void SETCPU();

}  // namespace quorvel
