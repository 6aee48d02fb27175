#include "rt/runerror.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "host/host.h"
#include "rt/checked.h"

namespace rt {
namespace {

// Calling levels, outermost first.  Deep enough for the program's own nesting;
// levels beyond it are still counted but not reported.
constexpr std::size_t kMaxLevels = 32;
std::array<std::uint32_t, kMaxLevels> levels{};
std::size_t depth = 0;

// A procedure's location: a stable address inside the usual image base, from its name.
std::uint32_t LocationOf(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    h = (h ^ c) * 16777619u;
  }
  return 0x00401000u + (h & 0x000FFFF0u);
}

std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

}  // namespace

Frame::Frame(std::string_view name) noexcept {
  if (depth < kMaxLevels) levels[depth] = LocationOf(name);
  ++depth;
}

Frame::~Frame() {
  --depth;
}

std::vector<std::string> RunErrorReport(int code) {
  std::size_t shown = depth < kMaxLevels ? depth : kMaxLevels;
  std::vector<std::string> lines;
  std::uint32_t at = shown > 0 ? levels[shown - 1] : LocationOf("main");
  lines.push_back("Runtime error " + std::to_string(code) + " at $" + Hex8(at));
  lines.push_back("  $" + Hex8(at));
  for (std::size_t i = shown; i-- > 1;) {
    lines.push_back("  $" + Hex8(levels[i - 1]));
  }
  lines.emplace_back();
  return lines;
}

void RunError(int code) {
  auto report = RunErrorReport(code);
  host::Current().Stop(code, report);
  std::abort();  // a host's Stop never comes back
}

namespace {

// Memory held back for the report of a heap overflow, handed back when memory runs out.
constexpr std::size_t kReserveBytes = 64 * 1024;
void* reserve = nullptr;
bool overflowed = false;

void HeapOverflow() {
  if (overflowed) std::_Exit(host::kHeapOverflow);  // ran out again while reporting
  overflowed = true;
  std::free(std::exchange(reserve, nullptr));
  RunError(host::kHeapOverflow);
}

}  // namespace

// The handler comes first: where not even the reserve can be had, memory has run out
// already, and the next allocation stops the program as well as it can.
void StopWhenMemoryRunsOut() {
  std::set_new_handler(HeapOverflow);
  overflowed = false;
  std::free(reserve);
  reserve = std::malloc(kReserveBytes);
}

void RangeError() {
  RunError(host::kRangeError);
}

void OverflowError() {
  RunError(host::kOverflow);
}

}  // namespace rt
