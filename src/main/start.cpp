/*
 * Runs the start screen, core count, system information and menu, in that order.
 */
#include "main/program.h"
#include "machine/corecount.h"
#include "machine/sysinfo.h"
#include "rt/runerror.h"
#include "screens/banner.h"

namespace quorvel {

void START() {
  rt::Frame frame{"START"};
  STARTSCREEN();
  CORECOUNT();
  SYSINFO();
  MENU();
}

}  // namespace quorvel
