#include "rt/runerror.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "support/fake_host.h"

namespace {

using testing_support::Stopped;

// An allocation that cannot be made stops the program with 203, reported from where it
// was asked for.
GTEST_TEST(HeapOverflow, StopsWithTheRunTimeError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's operator new ends the program itself when memory runs "
                  "out, before any handler";
#endif
  testing_support::HostScope scope;
  rt::StopWhenMemoryRunsOut();
  rt::Frame frame{"SYSINFO"};
  try {
    void* p = ::operator new(std::numeric_limits<std::size_t>::max() / 2);
    ::operator delete(p);
    ADD_FAILURE() << "the allocation was made";
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, host::kHeapOverflow);
    EXPECT_EQ(s.report,
              (std::vector<std::string>{"Runtime error 203 at $004777A0", "  $004777A0", ""}));
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "std::bad_alloc instead of the error stop";
  }
  std::set_new_handler(nullptr);
}

}  // namespace
