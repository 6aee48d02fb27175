// The heap-overflow stop of a real process under an address-space limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/codes.h"
#include "host/host.h"
#include "rt/runerror.h"

namespace {

// Where the allocations go, so that none of them can be left out.
void* volatile taken = nullptr;

// The bytes of address space this process has mapped.
std::size_t MappedBytes() {
  std::size_t pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Takes every byte of memory that is left, and keeps it: a process whose address space
// is limited to what it has mapped and 4 MB more.
void TakeAllMemory(std::size_t mapped) {
  const rlimit limit{mapped + (4u << 20), mapped + (4u << 20)};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(1);
  for (std::size_t size = 1u << 20; size > 0; size /= 2) {
    for (void* p = std::malloc(size); p != nullptr; p = std::malloc(size)) taken = p;
  }
}

// A program whose address space is used up before its first allocation (a tight
// `ulimit -v`) still ends with the stop 203, not with an uncaught std::bad_alloc.
GTEST_TEST(HeapOverflow, StopsWithTheRunTimeErrorWhenMemoryIsGoneFromTheStart) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any tight limit leaves";
#endif
  const std::size_t mapped = MappedBytes();
  ASSERT_GT(mapped, 0u);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::UseHost(nullptr);
    TakeAllMemory(mapped);
    rt::StopWhenMemoryRunsOut();
    taken = new char[1u << 20];
    std::_Exit(2);  // the allocation was made
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), host::kHeapOverflow);
}

// The system's host, made when the program first needs it, takes no memory to be made:
// memory that is gone by then still ends in the stop 203, which needs that host, not in
// an abort.  Run in a process of its own, where the host is not made yet.
GTEST_TEST(HeapOverflow, StopsWithTheRunTimeErrorWhenMemoryIsGoneBeforeTheHostIsMade) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any tight limit leaves";
#endif
  const std::size_t mapped = MappedBytes();
  ASSERT_GT(mapped, 0u);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::UseHost(nullptr);
        rt::StopWhenMemoryRunsOut();
        TakeAllMemory(mapped);
        host::SystemHost();
        taken = new char[1u << 20];
        std::_Exit(2);  // the allocation was made
      },
      testing::ExitedWithCode(host::kHeapOverflow), "");
}

}  // namespace
