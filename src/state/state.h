// The program-wide state.  It lives from program start to program end; at start every
// number is 0 and every text line empty.  The procedures talk to each other through it;
// it knows none of them.  All of it is set up before the program runs, with no memory
// taken (constinit, where the compiler can prove it): the program's first allocation
// comes after main has put the heap-overflow stop in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rt/checked.h"

namespace quorvel {

// The largest number a count holds (HE, CHOICE, SYSMSGNUM are 16-bit words).
inline constexpr std::uint16_t kLargestCount = 0xFFFF;
// The size TEST gives the workload, and the most elements the workload's sequences hold.
inline constexpr std::int32_t kWorkloadSize = 1000;
inline constexpr std::int32_t kWorkloadRoom = 10000;
// The system-information lines besides one per processor: the processor count before
// them and the two memory lines after.
inline constexpr std::int32_t kLinesBesideProcessors = 3;
// The room SYSMSG has at program start, before any capture.
inline constexpr std::size_t kSystemLinesAtStart = 12;

// Workload size; TEST sets it to kWorkloadSize.
inline constinit std::int32_t N = 0;
// Reference sequence of the workload, elements 1..N.
inline constinit rt::Array<std::int32_t, 1, kWorkloadRoom> NUM;
// Declared core count.
inline constinit std::uint16_t HE = 0;
// The menu choice.
inline constinit std::uint16_t CHOICE = 0;
// START calls in this program run.
inline constinit std::uint16_t SYSMSGNUM = 0;
// Read buffer of the system-information capture.  Not constinit: clang++ with libstdc++
// cannot make an empty std::string at compile time; it is made at start in its own short
// buffer, which takes no memory and cannot fail.
inline std::string SYS;
// Captured system-information lines, indexed from 1.  After every START it holds at
// least HE + kLinesBesideProcessors of them (those the capture did not fill are empty).
inline constinit rt::List<std::string> SYSMSG{kSystemLinesAtStart};
// Average time per core of the last test, in seconds.
inline constinit double TIMECLASS = 0;
// The timed runs of a test.
inline constexpr std::int32_t kRuns = 10;
// Each run of the last test as TIMEDRUNS counted it: whole seconds, hundredths (0..99),
// and whether the steady clock counted it, the time of day having jumped during it.
inline constinit rt::Array<std::int16_t, 1, kRuns> TIME;
inline constinit rt::Array<std::int16_t, 1, kRuns> TIME1;
inline constinit rt::Array<bool, 1, kRuns> JUMPED;

// The workload TEST times: the kernel YUNSUAN while this is null; a test puts a quicker
// stand-in here.
inline void (*Workload)() = nullptr;

// Back to the state at program start (for tests that run several programs in one process).
void ResetState();

}  // namespace quorvel
