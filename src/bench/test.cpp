#include "bench/test.h"

#include <algorithm>
#include <cstdint>

#include "bench/class.h"
#include "bench/score.h"
#include "bench/yunsuan.h"
#include "quorvel_texts.h"
#include "rt/checked.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "state/state.h"

namespace quorvel {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr std::int32_t kLongestRun = 32767;  // whole seconds that one run's time can hold
// Where the time of day and the steady clock disagree by more than this about a run, the
// time of day was set or jumped during it.
constexpr std::int64_t kClockJumpMilliseconds = 60 * 1000;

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

void TIMEDRUNS() {
  // No frame of its own: a stop during the runs reports the calling levels it always did.
  N = kWorkloadSize;
  for (std::int32_t i = 1; i <= kWorkloadSize; i = rt::Add(i, 1)) NUM[i] = i;

  rt::WriteLn(txt::TEST_WARN);
  rt::WriteLn();

  for (std::int32_t J = 1; J <= kRuns; J = rt::Add(J, 1)) {
    rt::Write(txt::TEST_RUN_PRE);
    rt::WriteInt(J);
    rt::WriteLn(txt::TEST_RUN_POST);

    // The steady clock is read around the two readings of the time of day, not between
    // them: a clock library that moves the time on at every reading of any clock (as
    // test tools do) still sees the two time-of-day readings side by side.
    const std::int64_t steady1 = rt::SteadyMilliseconds();
    const host::TimeOfDay SJ1 = rt::GetTime();
    if (Workload != nullptr) {
      Workload();
    } else {
      YUNSUAN();
    }
    const host::TimeOfDay SJ2 = rt::GetTime();
    const std::int64_t steady2 = rt::SteadyMilliseconds();

    std::int32_t seconds =
        rt::Add(rt::Add(rt::Mul<std::int32_t>(rt::Sub<std::int32_t>(SJ2.hour, SJ1.hour), 3600),
                        rt::Mul<std::int32_t>(rt::Sub<std::int32_t>(SJ2.minute, SJ1.minute), 60)),
                rt::Sub<std::int32_t>(SJ2.second, SJ1.second));
    std::int32_t hundredths = rt::Sub<std::int32_t>(SJ2.hundredths, SJ1.hundredths);
    if (hundredths < 0) {
      hundredths = rt::Add(hundredths, 100);
      seconds = rt::Sub(seconds, 1);
    }
    // The readings carry no date: a difference below zero is read as a run across
    // midnight.  Where the steady clock tells another time by more than a minute, the
    // time of day was set or jumped during the run (by hand, by a time service, at a
    // change of daylight-saving time), and the run counts the steady clock's time.  A
    // steady clock that went back (a broken virtual machine's, a faulty clock library)
    // tells no time at all: then the time of day counts.
    const std::int64_t told = (std::int64_t{seconds} * 100 + hundredths) * 10;
    const std::int64_t day_told = told < 0 ? told + std::int64_t{kSecondsPerDay} * 1000 : told;
    const std::int64_t steady = steady2 - steady1;
    JUMPED[J] = steady >= 0 && (day_told - steady > kClockJumpMilliseconds ||
                                steady - day_told > kClockJumpMilliseconds);
    if (JUMPED[J]) {
      const std::int64_t whole = std::min<std::int64_t>(steady / 1000, kLongestRun);
      seconds = static_cast<std::int32_t>(whole);
      hundredths = static_cast<std::int32_t>(steady % 1000 / 10);
    }
    // A run across midnight gets its day back.  Where the steady clock agrees, a time of
    // day that went back (not across midnight) leaves no time that can be told: that run
    // counts as 0.00 s.  A run longer than 9 hours counts as the longest run the figures
    // can hold.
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

  // The average of the whole run time, in hundredths: the ten runs' total divided by ten
  // times the cores, exactly, with an exact half to the even neighbour.
  std::int64_t total_hundredths = 0;
  for (std::int32_t J = 1; J <= kRuns; J = rt::Add(J, 1)) {
    total_hundredths += std::int64_t{TIME[J]} * 100 + TIME1[J];
  }
  const std::int64_t average = RoundedQuotient(total_hundredths, std::int64_t{kRuns} * HE);
  // The nearest double to that many hundredths: one correctly rounded division of two
  // exact integers.
  TIMECLASS = static_cast<double>(average) / 100.0;

  rt::Write("  ");
  rt::Write(AverageFigure(TIMECLASS));
  rt::WriteLn(txt::SECONDS);
}

void TEST() {
  rt::Frame frame{"TEST"};
  if (HE == 0) {
    RefuseZeroCores();
    return;
  }
  TIMEDRUNS();
  CLASS(TIMECLASS);

  rt::WriteLn();
  rt::WriteLn(txt::PRESS_ENTER);
  rt::WaitEnter();
}

}  // namespace quorvel
