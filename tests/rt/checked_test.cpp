/*
 * Checks that rt's checked operations (array indexing, narrowing, and add, sub and mul) end in a
 * run-time error stop with the expected code, and that RunError reports each calling frame. Under
 * a HostScope a stop surfaces as a Stopped exception carrying the code and the report lines.
 * StopCode turns that exception into a plain number, with 0 meaning the operation returned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "rt/checked.h"
#include "rt/runerror.h"
#include "support/fake_host.h"

namespace {

using testing_support::HostScope;
using testing_support::Stopped;

// The code of the run-time error stop that `f` ends in, or 0 when it returns.
int StopCode(const std::function<void()>& f) {
  HostScope scope;
  try {
    f();
  } catch (const Stopped& s) {
    return s.code;
  }
  return 0;
}

GTEST_TEST(Checked, EveryFaultStopsWithItsCode) {
  struct Case {
    const char* what;
    std::function<void()> f;
    int code;
  };
  // Indexed 1 to 10, so 0 and 11 stop with 201, while 1 and 10 both pass in one assignment.
  rt::Array<int, 1, 10> a;
  // 32768 is one above the int16 range, while -32768 is its lowest value. 65536 * 32768 is 2^31
  // and overflows int32, but -65536 * 32768 is exactly INT32_MIN and fits.
  const Case cases[] = {
      {"index below", [&] { a[0] = 1; }, 201},
      {"index above", [&] { a[11] = 1; }, 201},
      {"index at bounds", [&] { a[1] = a[10]; }, 0},
      {"narrowing", [] { (void)rt::Narrow<std::int16_t>(32768); }, 201},
      {"narrowing negative to unsigned", [] { (void)rt::Narrow<std::uint16_t>(-1); }, 201},
      {"narrowing fits", [] { (void)rt::Narrow<std::int16_t>(-32768); }, 0},
      {"add", [] { (void)rt::Add<std::int32_t>(INT32_MAX, 1); }, 215},
      {"sub", [] { (void)rt::Sub<std::int32_t>(INT32_MIN, 1); }, 215},
      {"mul", [] { (void)rt::Mul<std::int32_t>(65536, 32768); }, 215},
      {"unsigned add", [] { (void)rt::Add<std::uint16_t>(65535, 1); }, 215},
      {"in range", [] { (void)rt::Mul<std::int32_t>(-65536, 32768); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StopCode(c.f), c.code) << c.what;
}

GTEST_TEST(RunErrorReport, NamesEachCallingLevel) {
  HostScope scope;
  // The frames are declared outer first, so the error is raised inside "START", one level below
  // "main".
  rt::Frame outer{"main"};
  rt::Frame inner{"START"};
  try {
    rt::RunError(host::kBadNumber);
    // This is reached only if RunError returns instead of stopping.
    FAIL();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, host::kBadNumber);
    // START, where the error came, twice; then main, the level above.
    EXPECT_EQ(s.report, (std::vector<std::string>{"Runtime error 106 at $0044B630", "  $0044B630",
                                                  "  $0040F200", ""}));
  }
}

}  // namespace
