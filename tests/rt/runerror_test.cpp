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
    // More than any object may hold (PTRDIFF_MAX): refused on every machine, a 32-bit one
    // too, where half of the address space could be given.  Read at run time, so the
    // compiler does not refuse it first.
    volatile std::size_t too_much =
        static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) + 1;
    void* p = ::operator new(too_much);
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
