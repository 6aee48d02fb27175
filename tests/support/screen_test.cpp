/*
 * Checks that Screen draws wide characters, wrapping, cursor moves, clearing, scrolling and titles
 * split across feeds as a terminal would, then exercises ShowsPicture against files in a temporary
 * folder. The Picture fixture saves and clears QUORVEL_UPDATE_SCREENS and CI for each test and
 * puts them back after, so the environment the tests run in cannot turn a comparison into a store.
 * Tables of cases are looped over, with the failing inputs put in the message.
 */
#include "support/screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/environment.h"
#include "support/pty_process.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

using testing_support::kVersion;
using testing_support::Screen;

GTEST_TEST(Screen, ShowsEachWideCharacterOnceAndTrimsEachRow) {
  Screen s(3, 10);
  // The blanks after "x" are trimmed from the row; the row after the cursor is empty.
  s.Feed("ab中文x   \r\n  选项：");
  EXPECT_THAT(s.Rows(), testing::ElementsAre("ab中文x", "  选项：", ""));
  EXPECT_EQ(s.Text(), "ab中文x\n  选项：\n\n");
  // Two columns for each wide character: the cursor stands after the third.
  EXPECT_EQ(s.Cursor(), (Screen::Position{.row = 2, .column = 9}));
}

GTEST_TEST(Screen, AWideCharacterThatDoesNotFitWrapsWhole) {
  Screen s(2, 10);
  // Nine digits fill columns 1 to 9, and the wide character needs columns 10 and 11, so it goes
  // whole to row 2.
  s.Feed("123456789中");
  EXPECT_THAT(s.Rows(), testing::ElementsAre("123456789", "中"));
}

GTEST_TEST(Screen, CursorMovesAndClearsAsATerminalDoes) {
  Screen s(4, 20);
  s.Feed("line 1\r\nline 2\r\n\x1b[2;3Hx");
  EXPECT_THAT(s.Rows(), testing::ElementsAre("line 1", "lixe 2", "", ""));
  EXPECT_EQ(s.Cursor(), (Screen::Position{.row = 2, .column = 4}));
  // ESC [H sends the cursor home and ESC [2J clears the screen without moving it, so it stays at 1
  // 1.
  s.Feed("\x1b[H\x1b[2J");
  EXPECT_THAT(s.Rows(), testing::ElementsAre("", "", "", ""));
  EXPECT_EQ(s.Cursor(), (Screen::Position{.row = 1, .column = 1}));
  // A line end on the last row scrolls the screen up.
  s.Feed("\r\n\r\n\r\ntop\r\n");
  EXPECT_THAT(s.Rows(), testing::ElementsAre("", "", "top", ""));
  EXPECT_EQ(s.Cursor(), (Screen::Position{.row = 4, .column = 1}));
}

// A title may arrive in pieces, split anywhere, even in a character.
GTEST_TEST(Screen, TitleInPieces) {
  const std::string shown = "Quorvel -- 制作：BY QUIRN    版本：v" + std::string(kVersion);
  const std::string title = "\x1b]0;" + shown + "\x07";
  // Cuts run from 0, everything in the second piece, to title.size(), everything in the first,
  // through the ESC ] itself and through multi-byte characters; the "ok" fed after shows that no
  // byte of the title reached the screen.
  for (std::size_t cut = 0; cut <= title.size(); ++cut) {
    Screen s(2, 10);
    s.Feed(title.substr(0, cut));
    s.Feed(title.substr(cut));
    s.Feed("ok");
    EXPECT_EQ(s.Title(), shown) << cut;
    EXPECT_THAT(s.Rows(), testing::ElementsAre("ok", "")) << cut;
  }
  Screen s(2, 10);
  // The first title, ended by ESC \, is set at once; the second has not ended and is held back, so
  // the title stays "first" until the BEL arrives.
  s.Feed("\x1b]2;first\x1b\\\x1b]0;sec");
  EXPECT_EQ(s.Title(), "first");
  s.Feed("ond\x07");
  EXPECT_EQ(s.Title(), "second");
  EXPECT_EQ(s.Meta(), "cursor 1 1\ntitle second\n");
}

class Picture : public testing::Test {
 protected:
  // Both variables are cleared so that an update request in the test's own environment cannot
  // store a picture where a comparison is expected.
  void SetUp() override {
    old_ = testing_support::GetEnv("QUORVEL_UPDATE_SCREENS");
    old_ci_ = testing_support::GetEnv("CI");
    testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", std::nullopt);
    testing_support::SetEnv("CI", std::nullopt);
    folder_ = testing_support::MakeTempDir();
  }
  void TearDown() override {
    testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", old_);
    testing_support::SetEnv("CI", old_ci_);
    std::filesystem::remove_all(folder_);
  }
  std::optional<std::string> old_;
  std::optional<std::string> old_ci_;
  std::filesystem::path folder_;
};

// A picture is stored on request, then compared; a mismatch shows both, row by row.
GTEST_TEST_F(Picture, StoredOnRequestThenCompared) {
  Screen s(3, 10);
  s.Feed("\x1b]0;t\x07中a\r\nb");
  // With no files, the picture reads as the single line "<absent>" twice, which differs in line
  // count from the screen.
  EXPECT_FALSE(testing_support::ShowsPicture(s, folder_, "x"));  // none stored yet
  testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", "1");
  EXPECT_TRUE(testing_support::ShowsPicture(s, folder_, "x"));
  testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", std::nullopt);
  // Three rows, the last empty, then the cursor after "b" at row 2, column 2, and the title "t".
  EXPECT_EQ(testing_support::ReadBytes((folder_ / "x.txt").string()), "中a\nb\n\n");
  EXPECT_EQ(testing_support::ReadBytes((folder_ / "x.meta").string()), "cursor 2 2\ntitle t\n");
  EXPECT_TRUE(testing_support::ShowsPicture(s, folder_, "x"));

  // One more character changes row 2 and the cursor column, so the second and fourth lines are
  // marked "!" in both blocks and the title line is not.
  s.Feed("c");
  const testing::AssertionResult result = testing_support::ShowsPicture(s, folder_, "x");
  EXPECT_FALSE(result);
  EXPECT_THAT(result.message(),
              testing::HasSubstr("expected:\n  1|中a\n! 2|b\n  3|\n! 4|cursor 2 2\n"));
  EXPECT_THAT(result.message(),
              testing::HasSubstr("actual:\n  1|中a\n! 2|bc\n  3|\n! 4|cursor 2 3\n"));
}

// Under CI a request to store the pictures fails, and stores nothing.
GTEST_TEST_F(Picture, NotStoredUnderCi) {
  Screen s(3, 10);
  s.Feed("a");
  testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", "1");
  testing_support::SetEnv("CI", "true");
  const testing::AssertionResult result = testing_support::ShowsPicture(s, folder_, "x");
  EXPECT_FALSE(result);
  EXPECT_THAT(result.message(), testing::HasSubstr("QUORVEL_UPDATE_SCREENS=1 under CI=true"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.meta"));
}

// "¤" in a picture's row stands for any run of characters in that row, none included.
GTEST_TEST_F(Picture, PlaceholderStandsForAnyRunWithinItsRow) {
  struct Case {
    const char* row;
    const char* shown;
    bool fits;
  };
  // The cases cover a placeholder that stands for nothing, two in one row and one at a row's end;
  // text after a placeholder or before it must still be there, "¤" fits an empty row, and a row
  // with no placeholder must be equal.
  const Case cases[] = {
      {"  用时为：  ¤秒", "  用时为：  2.52秒", true},
      {"  用时为：  ¤秒", "  用时为：  秒", true},
      {"  得分为:¤ ¤分", "  得分为:#### 138.889分", true},
      {"  评价为:¤", "  评价为: 1级：极好", true},
      {"  用时为：  ¤秒", "  用时为：  2.52", false},
      {"  用时为：  ¤秒", "  用时：  2.52秒", false},
      {"¤", "", true},
      {"ab", "abc", false},
  };
  for (const Case& c : cases) {
    Screen s(2, 40);
    s.Feed(c.shown);
    // ESC [H sends the cursor home, so "cursor 1 1" fits whatever text was shown.
    s.Feed("\x1b[H");
    // The row is followed by an empty one to match the screen's two rows.
    testing_support::WriteBytes((folder_ / "p.txt").string(), std::string(c.row) + "\n\n");
    testing_support::WriteBytes((folder_ / "p.meta").string(), "cursor 1 1\ntitle \n");
    EXPECT_EQ(static_cast<bool>(testing_support::ShowsPicture(s, folder_, "p")), c.fits)
        << c.row << " / " << c.shown;
  }
}

// "@QUORVEL_VERSION@" in a picture, its rows and its title, is the program's version and
// nothing else; the padding after it is the picture's own, column for column.  A picture
// stored on request holds it where the screen shows "v" and the version.
GTEST_TEST_F(Picture, VersionPlaceholderIsTheVersionExactly) {
  const std::string v(kVersion);
  struct Case {
    std::string row;
    std::string title;
    std::string shown_row;
    std::string shown_title;
    bool fits;
  };
  // The version fills the placeholder exactly: one blank more, the version twice, the placeholder
  // shown literally, or a character after the version in the title each fail, while "¤" still
  // works next to it.
  const Case cases[] = {
      {"版本：v@QUORVEL_VERSION@   *", "q v@QUORVEL_VERSION@", "版本：v" + v + "   *", "q v" + v,
       true},
      {"版本：v@QUORVEL_VERSION@   *", "q", "版本：v" + v + "    *", "q", false},  // a column off
      {"版本：v@QUORVEL_VERSION@   *", "q", "版本：v" + v + v + "   *", "q", false},
      {"版本：v@QUORVEL_VERSION@   *", "q", "版本：v@QUORVEL_VERSION@   *", "q", false},
      {"q", "q v@QUORVEL_VERSION@", "q", "q v" + v + "0", false},
      {"¤v@QUORVEL_VERSION@ ¤秒", "q", "用时 v" + v + " 2.52秒", "q", true},
  };
  for (const Case& c : cases) {
    Screen s(2, 40);
    s.Feed("\x1b]0;" + c.shown_title + "\x07" + c.shown_row + "\x1b[H");
    testing_support::WriteBytes((folder_ / "p.txt").string(), c.row + "\n\n");
    testing_support::WriteBytes((folder_ / "p.meta").string(),
                                "cursor 1 1\ntitle " + c.title + "\n");
    EXPECT_EQ(static_cast<bool>(testing_support::ShowsPicture(s, folder_, "p")), c.fits)
        << c.row << " / " << c.shown_row << " / " << c.shown_title;
  }

  Screen s(2, 40);
  // Every place the screen shows "v" and the version, in the row and twice in the title, is stored
  // as the placeholder.
  s.Feed("\x1b]0;quorvel v" + v + "   版本：v" + v + "\x07" + "版本：v" + v + " *\x1b[H");
  testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", "1");
  EXPECT_TRUE(testing_support::ShowsPicture(s, folder_, "stored"));
  testing_support::SetEnv("QUORVEL_UPDATE_SCREENS", std::nullopt);
  EXPECT_EQ(testing_support::ReadBytes((folder_ / "stored.txt").string()),
            "版本：v@QUORVEL_VERSION@ *\n\n");
  EXPECT_EQ(testing_support::ReadBytes((folder_ / "stored.meta").string()),
            "cursor 1 1\ntitle quorvel v@QUORVEL_VERSION@   版本：v@QUORVEL_VERSION@\n");
  // The stored picture then fits the screen it was taken from.
  EXPECT_TRUE(testing_support::ShowsPicture(s, folder_, "stored"));
}

}  // namespace
