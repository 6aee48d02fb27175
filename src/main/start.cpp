#include "main/program.h"
#include "profile/corecount.h"
#include "profile/sysinfo.h"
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
