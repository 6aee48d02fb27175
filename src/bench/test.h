#pragma once

namespace quorvel {

// Menu choice 1: times ten runs of the workload, shows the average time per core,
// stores it in TIMECLASS and hands it to CLASS, then waits for Enter.  Each run is
// YUNSUAN, or the stand-in in Workload.
void TEST();

}  // namespace quorvel
