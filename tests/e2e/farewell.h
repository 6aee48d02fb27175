// The farewell box at the end of a session, as both end-to-end suites check it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "support/screen.h"

namespace testing_support {

// The offsets in the terminal's stream, from `from` on, at which each frame of the farewell
// was complete on the screen: where the clear after it begins.  How a clear looks on the
// wire is the terminal's (or Wine's) business.
using FrameEnds =
    std::function<std::vector<std::size_t>(const std::string& stream, std::size_t from)>;

// Types choice 2 at the menu prompt shown on `screen` (drawn up to the terminal's end) and
// checks the farewell: the program ends with status 0 and nothing on standard output after
// 37 frames of 600 ms each, its screen shows frames 1, 13, 14, 25 and 37 as the pictures
// farewell_01 ... farewell_37 in `pictures`, and it leaves the screen as the picture "end".
void QuitWithFarewell(PtyProcess& p, Screen& screen, const std::filesystem::path& pictures,
                      const FrameEnds& frame_ends);

}  // namespace testing_support
