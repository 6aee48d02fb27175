#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/farewell.h"
#include "support/program_scope.h"
#include "support/version.h"

namespace {

using testing_support::Gbk;
using testing_support::ProgramScope;

// The farewell box as a person must see it, once the version is put in.
const char* const kBox[] = {
    "       ************************************************************",
    "       *                                                          *",
    "       *              感谢您的使用和对本软件的支持！              *",
    "       *                                                          *",
    "       *     若您对本程序有什么意见或建议，真诚希望您向我们提出   *",
    "       *                                                          *",
    "       *  以便加以改进，让我们的软件做得更好。                    *",
    "       *                                                          *",
    "       *            邮箱：quirn@quorvel.example   QQ:271828       *",
    "       *                                                          *",
    "       *               制作：BY QUIRN      版本：v@QUORVEL_VERSION@             *",
    "       *                                                          *",
    "       ************************************************************",
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "a frame must end with a line end";
  return lines;
}

// The rows of a 25-row screen after `frame` is written from the top-left corner: a line
// end on the bottom row scrolls everything up by one row.
std::vector<std::string> Screen(const std::string& frame) {
  std::vector<std::string> rows(25);
  std::size_t row = 0;
  for (const std::string& line : Lines(frame)) {
    rows[row] = line;
    if (row == 24) {
      rows.erase(rows.begin());
      rows.emplace_back();
    } else {
      ++row;
    }
  }
  return rows;
}

class FarewellTest : public testing::Test {
 protected:
  void SetUp() override {
    quorvel::ENDADV();
    const std::string& out = scope_.host.output;
    for (std::size_t at = 0, cls; (cls = out.find("<CLS>", at)) != std::string::npos;
         at = cls + 5) {
      frames_.push_back(out.substr(at, cls - at));
    }
  }
  ProgramScope scope_;
  std::vector<std::string> frames_;  // frames_[n - 1] is frame n
};

TEST_F(FarewellTest, ThirtySevenFramesEachInOneWriteHeld600ms) {
  ASSERT_EQ(frames_.size(), 37u);
  EXPECT_EQ(scope_.host.writes, 37u);
  EXPECT_EQ(scope_.host.sleeps, std::vector<std::uint32_t>(37, 600));
  EXPECT_TRUE(scope_.host.output.ends_with("<CLS>"));  // the screen is left clear
}

TEST_F(FarewellTest, EveryBoxLineIs67BytesWithItsStarInColumn67) {
  ASSERT_EQ(frames_.size(), 37u);
  const std::vector<std::string> lines = Lines(frames_[24]);  // frame 25: the whole box
  ASSERT_EQ(lines.size(), 13u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 67u) << line;
    EXPECT_EQ(line.back(), '*') << line;
  }
}

// Frame n as a 25-row screen shows it: the box's top line stands on row 25 - n in the
// frames 1 to 13, in which the box rises from the bottom edge one line at a time, and on
// row 26 - n from frame 14 on (frames 13 and 14 look the same), so that the whole box
// stands at the top in frame 25 and leaves over the top edge until only its bottom line
// is left on row 1 in frame 37.  Box lines below row 24 are not written yet; row 25
// stays empty.
std::vector<std::string> Picture(int n) {
  std::vector<std::string> rows(25);
  const int top = n <= 13 ? 25 - n : 26 - n;
  for (int k = 1; k <= 13; ++k) {
    const int row = top + k - 1;
    if (row >= 1 && row <= 24) rows[row - 1] = Gbk(testing_support::WithVersion(kBox[k - 1]));
  }
  return rows;
}

TEST_F(FarewellTest, EveryFrameShowsTheBoxWhereItStands) {
  ASSERT_EQ(frames_.size(), 37u);
  for (int n = 1; n <= 37; ++n) {
    EXPECT_EQ(Screen(frames_[n - 1]), Picture(n)) << "frame " << n;
  }
}

}  // namespace
