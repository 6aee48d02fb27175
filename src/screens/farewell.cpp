#include "screens/farewell.h"

#include <cstdint>
#include <string>

#include "quorvel_texts.h"
#include "rt/checked.h"
#include "rt/console.h"
#include "rt/runerror.h"

namespace quorvel {
namespace {

// Every line of the box is 67 columns wide, its closing "*" in column 67; the box has 13
// lines, and it scrolls over a screen of 25 rows.
constexpr std::size_t kBoxWidth = 67;
constexpr std::uint16_t kBoxLines = 13;
constexpr std::uint16_t kScreenRows = 25;
constexpr std::uint32_t kFramePause = 600;
constexpr std::string_view kLineEnd = "\r\n";

static_assert(txt::FAREWELL_MAIL.size() + txt::MAKER_EMAIL.size() + txt::FAREWELL_QQ.size() +
                      txt::MAKER_QQ.size() + txt::BOX_RIGHT.size() <=
                  kBoxWidth,
              "the maker's details must fit the farewell box");

// Line 9: the maker's e-mail address and account number, blanks up to column 66.
std::string ContactLine() {
  std::string line(txt::FAREWELL_MAIL);
  line += txt::MAKER_EMAIL;
  line += txt::FAREWELL_QQ;
  line += txt::MAKER_QQ;
  line.append(kBoxWidth - txt::BOX_RIGHT.size() - line.size(), ' ');
  line += txt::BOX_RIGHT;
  return line;
}

// Shows one frame: what was built in `frame` goes out in one write, so it appears
// whole; it stands for 600 ms and the screen is cleared for the next.
void ShowFrame(const std::string& frame) {
  rt::Write(frame);
  rt::Delay(kFramePause);
  rt::ClrScr();
}

}  // namespace

// The farewell box in 37 frames on a 25-row screen: it rises from the bottom edge one
// line per frame (J empty lines, then as many box lines as fit above the last row) in
// 24 frames, stands whole at the top in one, and leaves over the top edge one line per
// frame in 12.
void ENDADV() {
  rt::Frame frame{"ENDADV"};
  rt::Array<std::string, 1, kBoxLines> MSG;
  MSG[1] = txt::BOX_STARS;
  MSG[2] = txt::BOX_BLANK;
  MSG[3] = txt::FAREWELL_3;
  MSG[4] = txt::BOX_BLANK;
  MSG[5] = txt::FAREWELL_5;
  MSG[6] = txt::BOX_BLANK;
  MSG[7] = txt::FAREWELL_7;
  MSG[8] = txt::BOX_BLANK;
  MSG[9] = ContactLine();
  MSG[10] = txt::BOX_BLANK;
  MSG[11] = txt::BOX_MAKER;
  MSG[12] = txt::BOX_BLANK;
  MSG[13] = txt::BOX_STARS;

  std::string text;
  for (std::uint16_t J = kScreenRows - 1; J >= 1; --J) {
    text.clear();
    for (std::uint16_t i = 1; i <= J; ++i) text += kLineEnd;
    for (std::uint16_t K = 1; K <= kScreenRows - J; ++K) {
      if (K <= kBoxLines) {
        text += MSG[K];
        text += kLineEnd;
      }
    }
    ShowFrame(text);
  }

  text.clear();
  for (std::uint16_t K = 1; K <= kBoxLines; ++K) {
    text += MSG[K];
    text += kLineEnd;
  }
  ShowFrame(text);

  for (std::uint16_t J = 1; J <= kBoxLines - 1; ++J) {
    text.clear();
    for (std::uint16_t L = J + 1; L <= kBoxLines; ++L) {
      text += MSG[L];
      text += kLineEnd;
    }
    ShowFrame(text);
  }
}

}  // namespace quorvel
