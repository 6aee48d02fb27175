/*
 * Puts every state variable back to its start value; SYSMSG is cleared with its starting room.
 */
#include "state/state.h"

namespace quorvel {

void ResetState() {
  N = 0;
  NUM.Fill(0);
  HE = 0;
  CHOICE = 0;
  SYSMSGNUM = 0;
  SYS.clear();
  SYSMSG.Clear(kSystemLinesAtStart);
  TIMECLASS = 0;
  TIME.Fill(0);
  TIME1.Fill(0);
  JUMPED.Fill(false);
}

}  // namespace quorvel
