#include "machine/corecount.h"

#include <cstdint>
#include <optional>

#include "host/file.h"
#include "host/host.h"
#include "machine/command_lines.h"
#include "quorvel_texts.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "rt/textfile.h"
#include "state/state.h"

namespace quorvel {
namespace {

// How long the message that the new count is stored stands before the menu comes back.
constexpr std::uint32_t kNewCountPause = 1500;

// The probe appends its mark to the core-count file by that file's name.
static_assert(CommandOn(txt::PROBE_APPEND, "@echo @ >>", kCoreCountFile));

// The count the core-count file holds: the decimal number that begins its first line.
// A file that begins with "@" (the probe's mark) or with anything but a digit, or whose
// number is too large for a count, holds none.  The whole run of digits is read: "16"
// holds 16, not 1, and "7abc" holds 7.
std::optional<std::uint16_t> StoredCount() {
  rt::TextIn file(kCoreCountFile);
  std::uint32_t value = 0;
  int digits = 0;
  for (char TEMP = file.ReadChar(); TEMP >= '0' && TEMP <= '9'; TEMP = file.ReadChar()) {
    ++digits;
    if (value <= kLargestCount) value = value * 10 + static_cast<std::uint32_t>(TEMP - '0');
  }
  file.Close();
  if (digits == 0 || value > kLargestCount) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Rewrites the core-count file with HE alone.
void StoreCount() {
  rt::TextOut file(kCoreCountFile);
  file.WriteUnsigned(HE);
  file.WriteLn();
  file.Close();
}

// Asks for the core count twice until both entries agree and fit a count; no message
// for entries that differ.  `signed_again` reads the second entry as a signed number.
void AskCount(bool signed_again) {
  for (;;) {
    rt::Write(txt::PROMPT_CORES);
    const std::uint32_t first = rt::ReadUnsigned();
    rt::WriteLn();
    rt::Write(txt::PROMPT_CORES_AGAIN);
    const std::int64_t again =
        signed_again ? std::int64_t{rt::ReadSigned()} : std::int64_t{rt::ReadUnsigned()};
    rt::WriteLn();
    if (first <= kLargestCount && again == first) {
      HE = static_cast<std::uint16_t>(first);
      return;
    }
  }
}

// Asks for the count with the drive lock given back, so that another instance is not
// kept waiting on a person.  That instance may have hidden the core-count file
// meanwhile: once the lock is taken again, a file found hidden or system has its
// attributes taken off again before it is rewritten.  An instance alone finds them off
// and runs no command line more.
void AskCountUnlocked(host::DriveLock& lock, bool signed_again) {
  lock.Release();
  AskCount(signed_again);
  lock.Take();
  if (host::Current().IsHiddenOrSystem(kCoreCountFile)) Exec(kShowCoreCountFile);
}

// First run on this machine: no count is stored yet.
void WIZARD(host::DriveLock& lock) {
  rt::Frame frame{"WIZARD"};
  rt::WriteLn(txt::WIZARD_HEAD);
  rt::WriteLn();
  AskCountUnlocked(lock, /*signed_again=*/true);
  StoreCount();
  rt::WriteLn(txt::WIZARD_DONE);
}

}  // namespace

void CORECOUNT() {
  rt::Frame frame{"CORECOUNT"};
  host::DriveLock lock;
  // What the rewrites of a killed instance left: no other instance rewrites these files
  // while the lock is held.
  host::File::RemoveLeftovers(kCoreCountFile);
  host::File::RemoveLeftovers(kProbeBatch);
  rt::TextOut probe(kProbeBatch);
  probe.WriteLn(txt::BAT_ECHO_OFF);
  probe.WriteLn(txt::PROBE_APPEND);
  probe.Close();
  Exec(kCallProbeBatch);
  Exec(kDeleteProbeBatch);
  Exec(kShowCoreCountFile);

  if (const auto stored = StoredCount()) {
    HE = *stored;
    StoreCount();
  } else {
    WIZARD(lock);
  }
  rt::WriteLn();
  Exec(kHideCoreCountFile);
}

std::optional<std::uint16_t> STOREDCOUNT() {
  host::DriveLock lock;
  {
    host::File file;
    if (host::File::OpenRead(kCoreCountFile, file) != 0) return std::nullopt;
  }
  return StoredCount();
}

void SETCPU() {
  rt::Frame frame{"SETCPU"};
  host::DriveLock lock;
  Exec(kShowCoreCountFile);
  rt::WriteLn();
  AskCountUnlocked(lock, /*signed_again=*/false);
  StoreCount();
  rt::WriteLn(txt::SETCPU_DONE);
  rt::Delay(kNewCountPause);
  rt::WriteLn();
  Exec(kHideCoreCountFile);
}

}  // namespace quorvel
