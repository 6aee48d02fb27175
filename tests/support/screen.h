// A terminal screen drawn from the bytes a program wrote to its terminal (libvterm), and
// its comparison with pictures stored as text files.
//
// A picture is NAME.txt, the screen's rows as UTF-8 text, one line per row (a wide
// character once, as the eye reads it; the blanks at the end of a row left out), beside
// NAME.meta, which holds the cursor position and the window title:
//
//   cursor ROW COLUMN      (counted from 1, as a terminal counts them)
//   title TEXT
//
// A part of the screen that is not the same in every run (a time measured under Wine) is
// written in the picture as the placeholder "¤", which stands for any run of characters
// within its row, none included.  The program's version is written as "@QUORVEL_VERSION@"
// (support/version.h), put in before the rows are compared: a row holding it is wider in
// the file than on the screen, by as much as the placeholder is longer than the version.
//
// With QUORVEL_UPDATE_SCREENS=1 in the environment a comparison writes the picture of the
// screen shown instead, the version as its placeholder, and passes (the placeholders "¤"
// are then to be put back by hand); under CI (CI=true) it fails instead and writes
// nothing, so that no run in CI can pass by storing what it shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace testing_support {

inline constexpr std::string_view kPicturePlaceholder = "¤";

class Screen {
 public:
  Screen(int rows = 25, int cols = 80);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Draws `bytes` as the terminal would.  A piece may end anywhere: in a character, an
  // escape sequence or a window title.
  void Feed(std::string_view bytes);

  // The rows, in UTF-8, each without the blanks at its end.
  std::vector<std::string> Rows() const;
  // The rows, each ended by a line feed: the text of a picture file.
  std::string Text() const;
  struct Position {
    int row = 0;     // from 1
    int column = 0;  // from 1
    bool operator==(const Position&) const = default;
  };
  Position Cursor() const;
  // The last window title set (OSC 0 or 2), as the bytes the program sent.
  const std::string& Title() const { return title_; }
  // The text of a picture's NAME.meta.
  std::string Meta() const;

 private:
  struct Free {
    void operator()(VTerm* vt) const;
  };
  void TakeTitles(std::string_view bytes);
  std::unique_ptr<VTerm, Free> vt_;
  int rows_;
  int cols_;
  std::string held_;  // a window title not yet ended, held back until it is
  std::string title_;
};

// Whether `screen` shows the picture NAME in `folder`; on a mismatch, both pictures.
testing::AssertionResult ShowsPicture(const Screen& screen, const std::filesystem::path& folder,
                                      std::string_view name);

}  // namespace testing_support
