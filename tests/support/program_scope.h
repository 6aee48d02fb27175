// The program's start state over an in-memory host, for tests of the procedures.
#pragma once

#include "support/fake_host.h"

namespace testing_support {

// Installs a FakeHost and puts the program-wide state back to its start for the life of
// the object.
class ProgramScope : public HostScope {
 public:
  ProgramScope();
};

}  // namespace testing_support
