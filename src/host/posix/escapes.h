// Every terminal escape sequence the program sends, in one place.
#pragma once

#include <string_view>

namespace posix {

// Cursor to the top-left corner (ESC [ H), then erase the whole screen (ESC [ 2 J).
inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// Window title: ESC ] 0 ; TEXT BEL.
inline constexpr std::string_view kTitleBegin = "\x1b]0;";
inline constexpr std::string_view kTitleEnd = "\x07";
// The window title saved on the terminal's stack (xterm's CSI 22 ; 0 t), and given back
// from it (CSI 23 ; 0 t); a terminal without the stack ignores both.
inline constexpr std::string_view kTitleSave = "\x1b[22;0t";
inline constexpr std::string_view kTitleRestore = "\x1b[23;0t";

}  // namespace posix
