// Console helpers.  Every write goes straight to the console, so a text written without
// a line end is shown at once; a line end is CR LF.  Every read takes whole input lines:
// what it does not use of its line is discarded.  When console input has ended while a
// read waits, the program ends with run-time error 100.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "rt/sink.h"

namespace rt {

void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void WriteInt(std::int64_t v);

// Reads a number: blanks, control characters and empty lines are skipped, the number's
// text runs to the next blank or line end, the rest of its line is discarded.  Text that
// is no number (see rt/number.h) ends the program with run-time error 106.
std::uint32_t ReadUnsigned();
std::int32_t ReadSigned();
// Reads a line and returns its first byte, or CR (13) for an empty line.
char ReadChar();
// Reads a line and discards it.
void WaitEnter();

// The console as a Sink: its writes are those of Write and WriteLn.
Sink& Console();

void ClrScr();
void Delay(std::uint32_t milliseconds);
host::TimeOfDay GetTime();
// The steady clock (Host::SteadyMilliseconds).
std::int64_t SteadyMilliseconds();

}  // namespace rt
