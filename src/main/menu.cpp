#include "main/program.h"
#include "quorvel_texts.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "state/state.h"

namespace quorvel {

void MENU() {
  rt::Frame frame{"MENU"};
  rt::WriteLn();
  rt::WriteLn(txt::MENU_HEAD);
  rt::WriteLn(txt::MENU_1);
  rt::WriteLn(txt::MENU_2);
  rt::WriteLn(txt::MENU_3);
  rt::WriteLn();
  rt::Write(txt::MENU_PROMPT);
  const std::uint32_t entry = rt::ReadUnsigned();
  // A number too large for CHOICE names no menu item, like 0 does.
  CHOICE = entry <= kLargestCount ? static_cast<std::uint16_t>(entry) : 0;
  rt::WriteLn();
}

}  // namespace quorvel
