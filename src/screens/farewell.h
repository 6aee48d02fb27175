#pragma once

namespace quorvel {

// The farewell box, scrolled up the screen once before the program ends.
void ENDADV();

}  // namespace quorvel
