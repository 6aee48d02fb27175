// Tests that need what a machine may not give (root, a mount namespace, a library) skip
// where it is missing, saying what is missing:
//   if (!has_it) GTEST_SKIP() << testing_support::Lacking("nss_wrapper (libnss-wrapper)");
// ctest counts such a test as skipped.  Where every test must run (CI sets
// QUORVEL_REQUIRE_ALL_TESTS=1), the same line fails the test instead.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The reason for the skip, "needs " and `what`; a failure of the running test as well
// where QUORVEL_REQUIRE_ALL_TESTS is 1.
std::string Lacking(std::string_view what);

}  // namespace testing_support
