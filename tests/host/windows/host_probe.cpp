// A small program for the Windows host tests.  It does one thing through the system's
// own host and ends, so that a test can look from outside at what came of it:
//
//   host_probe read                 each input line as <line> on the console, then "end"
//   host_probe stop                 run-time error 106, two calling levels deep
//   host_probe args                 its own command line on the console
//   host_probe run PROGRAM|ARGS     runs PROGRAM with the argument string ARGS, then "back"
//   host_probe scratch              asks for the scratch folder: "ok", or the error stop
//   host_probe console FILE         in a console set to code page 437: writes GBK text and
//                                   clears the screen, recording the console buffer in FILE
//   host_probe rewrite NAME|TEXT    rewrites the file NAME to hold TEXT (host::File); the
//                                   error number is the exit status
//
// What follows the mode is taken from the raw command line, blanks included, as GBK.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/encoding.h"
#include "host/file.h"
#include "host/host.h"
#include "host/windows/handle.h"
#include "host/windows/wide.h"
#include "rt/console.h"
#include "rt/runerror.h"

namespace {

// The command line after the program's own name: the mode, and the rest after one blank.
void SplitCommandLine(std::wstring_view line, std::wstring& mode, std::wstring& rest) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring_view::npos ? line.size() : at + 1;
  } else {
    at = line.find(L' ');
    if (at == std::wstring_view::npos) at = line.size();
  }
  while (at < line.size() && line[at] == L' ') ++at;
  line.remove_prefix(at);
  const std::size_t blank = line.find(L' ');
  mode = line.substr(0, blank);
  rest = blank == std::wstring_view::npos ? std::wstring() : std::wstring(line.substr(blank + 1));
}

// Row `y` of the console buffer without its trailing blanks.
std::wstring Row(HANDLE console, SHORT y) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(console, &info);
  std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
  DWORD got = 0;
  ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()), {0, y},
                              &got);
  cells.resize(got);
  cells.erase(cells.find_last_not_of(L' ') + 1);
  return cells;
}

std::wstring Cursor(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(console, &info);
  return std::to_wstring(info.dwCursorPosition.X) + L"," + std::to_wstring(info.dwCursorPosition.Y);
}

// Rewrites the file `name` to hold `text`; 0 or the first error number.
int Rewrite(const std::string& name, const std::string& text) {
  host::File file;
  int error = host::File::Create(name, file);
  if (error == 0) error = file.Write(text);
  if (error == 0) error = file.Close();
  return error;
}

// Writes through the host, clears through the host, and records the buffer: the first
// row and the cursor after the write, the first two rows and the cursor after the clear.
int RecordConsole(const std::wstring& file) {
  SetConsoleOutputCP(437);
  const windows::Handle owned(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  if (!owned.valid()) return 2;
  const HANDLE console = owned.get();
  rt::Write(host::Utf8ToGbk("选项：\r\nab"));
  std::wstring record = Row(console, 0) + L"\n" + Cursor(console) + L"\n";
  rt::ClrScr();
  record += Row(console, 0) + Row(console, 1) + L"\n" + Cursor(console) + L"\n";
  std::ofstream(std::filesystem::path(file), std::ios::binary)
      << host::GbkToUtf8(windows::WideToGbk(record));
  return 0;
}

}  // namespace

int main() {
  std::wstring mode, rest;
  SplitCommandLine(GetCommandLineW(), mode, rest);
  if (mode == L"read") {
    while (auto line = host::Current().ReadLine()) rt::Write("<" + *line + ">");
    rt::Write("end");
  } else if (mode == L"stop") {
    rt::Frame outer{"main"};
    rt::Frame inner{"MENU"};
    rt::RunError(host::kBadNumber);
  } else if (mode == L"args") {
    rt::Write(windows::WideToGbk(GetCommandLineW()));
  } else if (mode == L"run") {
    const std::size_t bar = rest.find(L'|');
    const std::wstring arguments = bar == std::wstring::npos ? L"" : rest.substr(bar + 1);
    host::Current().RunInterpreter(windows::WideToGbk(rest.substr(0, bar)),
                                   windows::WideToGbk(arguments));
    rt::Write("back");
  } else if (mode == L"scratch") {
    std::string folder;
    if (const int error = host::Current().ScratchFolder(folder); error != 0) rt::RunError(error);
    rt::Write("ok");
  } else if (mode == L"console") {
    return RecordConsole(rest);
  } else if (mode == L"rewrite") {
    const std::size_t bar = rest.find(L'|');
    if (bar == std::wstring::npos) return 99;
    return Rewrite(windows::WideToGbk(rest.substr(0, bar)),
                   windows::WideToGbk(rest.substr(bar + 1)));
  } else {
    return 99;
  }
  return 0;
}
