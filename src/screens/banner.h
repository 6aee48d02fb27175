#pragma once

namespace quorvel {

// Steps 1 and 2 of START: the title batch sets the window title, then the banner box.
void STARTSCREEN();

}  // namespace quorvel
