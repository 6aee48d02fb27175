#include "bench/test.h"

#include "bench/class.h"
#include "bench/yunsuan.h"
#include "quorvel_texts.h"
#include "rt/checked.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "state/state.h"

namespace quorvel {
namespace {

constexpr std::int32_t kRuns = 10;
constexpr std::int32_t kSecondsPerDay = 86400;
constexpr std::int32_t kLongestRun = 32767;  // whole seconds that one run's time can hold

// num / den rounded to the nearest integer, an exact half to the even neighbour.
std::int64_t RoundedQuotient(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  if (r < 0) {  // floor division
    q -= 1;
    r += den;
  }
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return q;
}

// With no cores declared there is nothing to divide by: say so and how to mend it.
void RefuseZeroCores() {
  rt::WriteLn(txt::ZERO_CORES_1);
  rt::WriteLn(txt::ZERO_CORES_2);
  rt::WriteLn();
  rt::WriteLn(txt::PRESS_ENTER);
  rt::WaitEnter();
}

}  // namespace

void TEST() {
  rt::Frame frame{"TEST"};
  if (HE == 0) {
    RefuseZeroCores();
    return;
  }

  N = kWorkloadSize;
  for (std::int32_t i = 1; i <= kWorkloadSize; i = rt::Add(i, 1)) NUM[i] = i;

  rt::WriteLn(txt::TEST_WARN);
  rt::WriteLn();

  rt::Array<std::int16_t, 1, kRuns> TIME;
  rt::Array<std::int16_t, 1, kRuns> TIME1;
  for (std::int32_t J = 1; J <= kRuns; J = rt::Add(J, 1)) {
    rt::Write(txt::TEST_RUN_PRE);
    rt::WriteInt(J);
    rt::WriteLn(txt::TEST_RUN_POST);

    const rt::TimeOfDay SJ1 = rt::GetTime();
    if (Workload != nullptr) {
      Workload();
    } else {
      YUNSUAN();
    }
    const rt::TimeOfDay SJ2 = rt::GetTime();

    std::int32_t seconds =
        rt::Add(rt::Add(rt::Mul<std::int32_t>(rt::Sub<std::int32_t>(SJ2.hour, SJ1.hour), 3600),
                        rt::Mul<std::int32_t>(rt::Sub<std::int32_t>(SJ2.minute, SJ1.minute), 60)),
                rt::Sub<std::int32_t>(SJ2.second, SJ1.second));
    std::int32_t hundredths = rt::Sub<std::int32_t>(SJ2.hundredths, SJ1.hundredths);
    if (hundredths < 0) {
      hundredths = rt::Add(hundredths, 100);
      seconds = rt::Sub(seconds, 1);
    }
    // The readings carry no date: a run across midnight ends "before" it began, and
    // gets its day back.  A clock set back during the run (by hand, by a time service,
    // at the end of daylight-saving time) leaves no time that can be told: that run
    // counts as 0.00 s.  A clock set forward by more than 9 hours counts as the
    // longest run the figures can hold.
    if (seconds < 0) {
      if (seconds <= kLongestRun - kSecondsPerDay) {
        seconds = rt::Add(seconds, kSecondsPerDay);
      } else {
        seconds = 0;
        hundredths = 0;
      }
    }
    if (seconds > kLongestRun) seconds = kLongestRun;
    TIME[J] = rt::Narrow<std::int16_t>(seconds);
    TIME1[J] = rt::Narrow<std::int16_t>(hundredths);
  }

  rt::WriteLn();
  rt::WriteLn(txt::TEST_DONE);
  rt::WriteLn();
  rt::Write(txt::AVG_LABEL);

  std::int32_t seconds_sum = 0;
  std::int32_t hundredths_sum = 0;
  for (std::int32_t J = 1; J <= kRuns; J = rt::Add(J, 1)) {
    seconds_sum = rt::Add<std::int32_t>(seconds_sum, TIME[J]);
    hundredths_sum = rt::Add<std::int32_t>(hundredths_sum, TIME1[J]);
  }
  const std::int64_t runs_times_cores = std::int64_t{kRuns} * HE;
  const std::int64_t average_seconds = RoundedQuotient(seconds_sum, runs_times_cores);
  const std::int64_t average_hundredths = RoundedQuotient(hundredths_sum, runs_times_cores);
  // The nearest double to seconds.hundredths: one correctly rounded division of two
  // exact integers.
  TIMECLASS = static_cast<double>(average_seconds * 100 + average_hundredths) / 100.0;

  rt::Write("  ");
  rt::WriteInt(average_seconds);
  rt::Write(".");
  if (average_hundredths < 10) rt::Write("0");
  rt::WriteInt(average_hundredths);
  rt::WriteLn(txt::SECONDS);

  CLASS(TIMECLASS);

  rt::WriteLn();
  rt::WriteLn(txt::PRESS_ENTER);
  rt::WaitEnter();
}

}  // namespace quorvel
