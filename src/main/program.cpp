#include "main/program.h"

#include "bench/test.h"
#include "machine/corecount.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "screens/farewell.h"
#include "state/state.h"

namespace quorvel {

int RunProgram() {
  rt::Frame frame{"main"};
  SYSMSGNUM = 0;
  do {
    START();
    switch (CHOICE) {
      case 1:
        TEST();
        break;
      case 3:
        SETCPU();
        break;
      default:
        break;  // 2 ends the loop below; any other number just shows the menu again
    }
    rt::ClrScr();
  } while (CHOICE != 2);
  ENDADV();
  return 0;
}

}  // namespace quorvel
