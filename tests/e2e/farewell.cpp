/*
 * Checks the farewell that choice 2 brings. It notes where the terminal stream stood, types the
 * choice and waits for the program to end. It asks `frame_ends` where each of the 37 frames ends,
 * feeds the screen one frame at a time, and compares chosen frames with pictures. Last, it feeds
 * the rest and compares the picture "end".
 */
#include "e2e/farewell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string_view>

namespace testing_support {

using namespace std::chrono_literals;

void QuitWithFarewell(PtyProcess& p, Screen& screen, const std::filesystem::path& pictures,
                      const FrameEnds& frame_ends) {
  const std::size_t from = p.terminal().size();
  const auto quit_at = std::chrono::steady_clock::now();
  p.Type("2\r");
  EXPECT_EQ(p.Wait(120s), 0) << p.terminal().substr(from);
  // 37 frames of 600 ms each: the end cannot come sooner than 22.2 s after the choice.
  EXPECT_GE(std::chrono::steady_clock::now() - quit_at, 37 * 600ms);
  EXPECT_EQ(p.standard_output(), "");

  const std::string& stream = p.terminal();
  const std::vector<std::size_t> ends = frame_ends(stream, from);
  ASSERT_EQ(ends.size(), 37u) << stream.substr(from);
  std::size_t fed = from;
  for (int frame = 1; frame <= 37; ++frame) {
    const std::size_t end = ends[static_cast<std::size_t>(frame - 1)];
    // Feeding only up to this frame's end lets the screen be compared while that frame is still on
    // it.
    screen.Feed(std::string_view(stream).substr(fed, end - fed));
    fed = end;
    if (frame == 1 || frame == 13 || frame == 14 || frame == 25 || frame == 37) {
      char name[16];
      std::snprintf(name, sizeof name, "farewell_%02d", frame);
      EXPECT_TRUE(ShowsPicture(screen, pictures, name));
    }
  }
  screen.Feed(std::string_view(stream).substr(fed));
  EXPECT_TRUE(ShowsPicture(screen, pictures, "end"));
}

}  // namespace testing_support
