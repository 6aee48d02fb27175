#pragma once

namespace quorvel {

// Menu choice 1: with no cores declared, says how to declare them and waits for Enter.
// Otherwise TIMEDRUNS, then CLASS with TIMECLASS, then waits for Enter.
void TEST();

// The ten timed runs of a test and their average, with their lines on the console: the
// warning, a progress line per run, and the average time per core.  Each run is YUNSUAN,
// or the stand-in in Workload.  Sets N, NUM, TIME, TIME1, JUMPED and TIMECLASS.  HE must
// be at least 1.
void TIMEDRUNS();

}  // namespace quorvel
