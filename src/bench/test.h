#pragma once

#include "bench/yunsuan.h"

namespace quorvel {

// Menu choice 1: times ten runs of the workload, shows the average time per core,
// stores it in TIMECLASS and hands it to CLASS, then waits for Enter.
void TEST();

// The workload TEST times: YUNSUAN, unless a test put a quicker stand-in here.
inline void (*Workload)() = YUNSUAN;

}  // namespace quorvel
