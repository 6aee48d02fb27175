/*
 * Carries console reads and writes onto the current host, host::Current(). Every failed host call
 * becomes a run-time error through Check. Every read takes a whole line through NextLine, which
 * stops the program when input has ended. Number reads search successive lines for the first run
 * of bytes above 32 and hand it to the parsers of rt/number.h.
 */
#include "rt/console.h"

#include <string>

#include "rt/number.h"
#include "rt/runerror.h"

namespace rt {
namespace {

// Stops with the host's error number when the console failed.
void Check(int error) {
  if (error != 0) RunError(error);
}

std::string NextLine() {
  auto line = host::Current().ReadLine();
  if (!line) RunError(host::kInputEnded);
  return *std::move(line);
}

// The number's text: the first run of bytes above 32, on this line or a later one.
std::string NumberText() {
  for (;;) {
    const std::string line = NextLine();
    std::size_t begin = 0;
    while (begin < line.size() && static_cast<unsigned char>(line[begin]) <= 32) ++begin;
    // A line of nothing but blanks or control bytes is skipped and the next line read, so a number
    // may follow empty lines.
    if (begin == line.size()) continue;
    std::size_t end = begin;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
    return line.substr(begin, end - begin);
  }
}

}  // namespace

void Write(std::string_view text) {
  // An empty text is never passed to the host, while WriteLn always writes, since its line end is
  // never empty.
  if (!text.empty()) Check(host::Current().Write(text));
}

void WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Check(host::Current().Write(line));
}

void WriteInt(std::int64_t v) {
  Check(host::Current().Write(std::to_string(v)));
}

std::uint32_t ReadUnsigned() {
  auto v = ParseUnsigned(NumberText());
  if (!v) RunError(host::kBadNumber);
  return *v;
}

std::int32_t ReadSigned() {
  auto v = ParseSigned(NumberText());
  if (!v) RunError(host::kBadNumber);
  return *v;
}

char ReadChar() {
  const std::string line = NextLine();
  return line.empty() ? '\r' : line[0];
}

void WaitEnter() {
  NextLine();
}

Sink& Console() {
  class ConsoleSink final : public Sink {
   public:
    void Write(std::string_view text) override { rt::Write(text); }
    void WriteLn(std::string_view text) override { rt::WriteLn(text); }
  };
  static ConsoleSink console;
  return console;
}

void ClrScr() {
  Check(host::Current().ClearScreen());
}

void Delay(std::uint32_t milliseconds) {
  host::Current().Sleep(milliseconds);
}

host::TimeOfDay GetTime() {
  return host::Current().Now();
}

std::int64_t SteadyMilliseconds() {
  return host::Current().SteadyMilliseconds();
}

}  // namespace rt
