#pragma once

namespace quorvel {

// Step 3 of START: sets HE from the core-count file, or asks for it on a first run.
void CORECOUNT();
// Menu choice 3: the user enters the core count anew.
void SETCPU();

}  // namespace quorvel
