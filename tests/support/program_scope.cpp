/*
 * Calls quorvel::ResetState in the constructor body, so it runs after the HostScope base has been
 * constructed.
 */
#include "support/program_scope.h"

#include "state/state.h"

namespace testing_support {

ProgramScope::ProgramScope() {
  quorvel::ResetState();
}

}  // namespace testing_support
