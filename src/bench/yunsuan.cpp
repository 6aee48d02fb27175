/*
 * Runs the workload kernel with a watcher whose calls do nothing.
 */
#include "bench/yunsuan.h"

namespace quorvel {

void YUNSUAN() {
  rt::Frame frame{"YUNSUAN"};
  Unwatched none;
  Kernel(none);
}

}  // namespace quorvel
