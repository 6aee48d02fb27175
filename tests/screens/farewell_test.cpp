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

TEST_F(FarewellTest, FramesFollowTheFormulaTable) {
  ASSERT_EQ(frames_.size(), 37u);
  for (int n = 1; n <= 37; ++n) {
    int empty, first, last;  // empty lines first, then box lines first..last
    if (n <= 13) {
      empty = 25 - n, first = 1, last = n;
    } else if (n <= 24) {
      empty = 25 - n, first = 1, last = 13;
    } else {
      empty = 0, first = n <= 25 ? 1 : n - 24, last = 13;
    }
    std::string want;
    for (int i = 0; i < empty; ++i) want += "\r\n";
    for (int k = first; k <= last; ++k) {
      want += Gbk(testing_support::WithVersion(kBox[k - 1])) + "\r\n";
    }
    EXPECT_EQ(frames_[n - 1], want) << "frame " << n;
  }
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

TEST_F(FarewellTest, TheBoxClimbsOneRowPerFrameOnA25RowScreen) {
  ASSERT_EQ(frames_.size(), 37u);
  const std::string top = Gbk(kBox[0]);
  for (int n = 1; n <= 25; ++n) {
    const std::vector<std::string> rows = Screen(frames_[n - 1]);
    const int want_row = n <= 13 ? 25 - n : 26 - n;  // 1-based row of the top line
    EXPECT_EQ(rows[want_row - 1], top) << "frame " << n;
    EXPECT_EQ(rows[24], "") << "frame " << n;
  }
  EXPECT_EQ(Screen(frames_[12]), Screen(frames_[13]));  // frames 13 and 14 look the same
  const std::vector<std::string> last = Screen(frames_[36]);
  EXPECT_EQ(last[0], top);  // only the bottom line is left, on row 1
  EXPECT_EQ(last[1], "");
}

}  // namespace
