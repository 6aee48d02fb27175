/*
 * Builds the skip reason and, when QUORVEL_REQUIRE_ALL_TESTS is exactly "1", also fails the
 * running test.
 */
#include "support/lacking.h"

#include <gtest/gtest.h>

#include "support/environment.h"

namespace testing_support {

std::string Lacking(std::string_view what) {
  std::string reason = "needs ";
  reason += what;
  // An unset variable compares as nullopt and never equals "1".
  if (GetEnv("QUORVEL_REQUIRE_ALL_TESTS") == "1") {
    ADD_FAILURE() << "QUORVEL_REQUIRE_ALL_TESTS=1, but this test " << reason;
  }
  return reason;
}

}  // namespace testing_support
