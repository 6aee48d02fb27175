// quorvel-quick's one difference from quorvel: the workload of each timed run is empty.
// Set before main runs; the hook itself is constant-initialised, so the order of the
// start-up of translation units does not matter.
#include "state/state.h"

namespace {

[[maybe_unused]] const bool kEmptyWorkload = (
    quorvel::Workload = [] {}, true);

}  // namespace
