// The Windows host: the console window through the console API, the local clock,
// and child processes in the same console, run in a scratch folder of the user's
// temporary folder (host/windows/scratch.h); the end of the program, however it comes,
// in host/windows/ending.h.
//
// Console text goes to the console window (CONOUT$) even when standard output and
// error are redirected, as UTF-16 (WriteConsoleW), so the GBK texts show right
// whatever the console's code page.  A process without a console writes the GBK bytes
// unchanged to standard error instead, and clearing the screen writes nothing there.
// Standard output is kept for the report of a run-time error stop.
#include <windows.h>

#include <iterator>
#include <string>
#include <utility>

#include "host/codes.h"
#include "host/file.h"
#include "host/host.h"
#include "host/line_splitter.h"
#include "host/windows/ending.h"
#include "host/windows/handle.h"
#include "host/windows/scratch.h"
#include "host/windows/wide.h"
#include "quorvel_texts.h"

namespace windows {
namespace {

// Writes all of `bytes` to `h`; false on a failure.
bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), want, &n, nullptr) || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// Writes all of `text` to the console `h`; false on a failure.
bool WriteAllConsole(HANDLE h, std::wstring_view text) {
  while (!text.empty()) {
    // Consoles take large writes badly; GBK has no surrogate pairs to split.
    const DWORD want = text.size() > 8192 ? 8192 : static_cast<DWORD>(text.size());
    DWORD n = 0;
    if (!WriteConsoleW(h, text.data(), want, &n, nullptr) || n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// A copy of `h` that a child process inherits; none when there is nothing to copy.
Handle InheritableCopy(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return {};
  HANDLE copy = nullptr;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, h, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return {};
  return Handle(copy);
}

// The title the console window had, once KeepTitle saved it.
std::wstring saved_title;
bool title_saved = false;

// The end step: gives the window title saved back.
void GiveTitleBack(bool) {
  if (title_saved) SetConsoleTitleW(saved_title.c_str());
  title_saved = false;
}

// The interpreter running, for the end step (Run owns the handle); nullptr when none
// is.  Changed under the end lock.
HANDLE child_process = nullptr;

// The end step at a console event: the interpreter, which may be writing in the scratch
// folder and has had the event as well, is ended and waited for.
void EndChild(bool event) {
  if (!event || child_process == nullptr) return;
  TerminateProcess(child_process, STATUS_CONTROL_C_EXIT);
  WaitForSingleObject(child_process, 10000);
}

// The reason, in the program's words, that a scratch folder could not be made with the
// system's error `error`.
std::string ScratchReason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return std::string(txt::SCRATCH_ACCESS_DENIED);
    case ERROR_WRITE_PROTECT:
      return std::string(txt::SCRATCH_READ_ONLY);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::string(txt::SCRATCH_DISK_FULL);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return std::string(txt::SCRATCH_PATH_MISSING);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::string(txt::SCRATCH_NAME_TOO_LONG);
    default:
      return std::string(txt::SCRATCH_ERROR_PRE) + std::to_string(error) +
             std::string(txt::SCRATCH_ERROR_POST);
  }
}

class WindowsHost final : public host::Host {
 public:
  WindowsHost() {
    // The console window even when standard output and error are redirected; its
    // handle is inheritable so that child processes write to it too.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // A handle that opens but takes no console calls (a console without a window
    // under Wine) counts as none.
    Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr));
    if (IsConsole(console.get())) console_ = std::move(console);
    out_ = console_.valid() ? console_.get() : GetStdHandle(STD_ERROR_HANDLE);
    out_is_console_ = IsConsole(out_);
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    in_is_console_ = IsConsole(in_);
  }
  // The normal end: the end steps (the scratch folder removed, the title given back).
  ~WindowsHost() override {
    UnlockDrive();
    RunEndSteps();
  }
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  int Write(std::string_view gbk) override {
    const bool ok = out_is_console_ ? WriteAllConsole(out_, GbkToWide(gbk)) : WriteAll(out_, gbk);
    return ok ? 0 : host::kDiskWriteError;
  }

  // A console line comes as UTF-16 and goes on as GBK; redirected input is taken as
  // GBK bytes.  A console line that begins with Ctrl-Z ends the input, as it does for
  // the C runtime.
  std::optional<std::string> ReadLine() override {
    if (in_is_console_) return ReadConsoleLine();
    return ReadByteLine();
  }

  // Blanks the whole console buffer in the colours in force, puts the cursor in the
  // top-left corner and scrolls the window there, as `cls` does.  Its failures are not
  // reported.
  int ClearScreen() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!out_is_console_ || !GetConsoleScreenBufferInfo(out_, &info)) return 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD origin{0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterW(out_, L' ', cells, origin, &done);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, origin, &done);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left),
                            static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
    SetConsoleWindowInfo(out_, TRUE, &window);
    SetConsoleCursorPosition(out_, origin);
    return 0;
  }

  int SetTitle(std::string_view gbk) override {
    if (out_is_console_) SetConsoleTitleW(GbkToWide(gbk).c_str());
    return 0;
  }

  void KeepTitle() override {
    if (!out_is_console_ || title_saved) return;
    std::wstring title(32768, L'\0');
    title.resize(GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())));
    AtEnd(EndStep::kTitle, GiveTitleBack);
    CatchConsoleEvents();
    const EndLock lock;
    saved_title = std::move(title);
    title_saved = true;
  }

  host::TimeOfDay Now() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, static_cast<std::uint16_t>(t.wMilliseconds / 10)};
  }

  std::int64_t SteadyMilliseconds() override {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * 1000 +
           count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
  }

  void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }

  // The command line is the program path in double quotes, two spaces and the
  // argument string.  The child shares the console: its output goes to the console
  // window (not to this program's standard output), its input is this program's.
  // Without a console of our own the child gets none either, and writes where we do.
  // Its current folder is the scratch folder; where none can be made, nothing runs.  A
  // child that cannot be started is not reported, unless memory was short.
  int RunInterpreter(std::string_view program, std::string_view arguments) override {
    ScratchFailure failure;
    if (!MakeScratch(failure)) return 0;
    std::string line = "\"";
    line.append(program);
    line.append("\"  ");
    line.append(arguments);
    std::wstring command = GbkToWide(line);

    const Handle in = InheritableCopy(in_);
    const Handle out = InheritableCopy(out_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = out.get();
    PROCESS_INFORMATION child{};
    const DWORD flags = console_.valid() ? 0 : DETACHED_PROCESS;
    AtEnd(EndStep::kChild, EndChild);
    Handle process;
    {
      // No child starts once the program is ending.
      const EndLock lock;
      if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          ScratchPath().c_str(), &startup, &child)) {
        const DWORD err = GetLastError();
        return err == ERROR_NOT_ENOUGH_MEMORY || err == ERROR_OUTOFMEMORY ? host::kNotEnoughMemory
                                                                          : 0;
      }
      process.reset(child.hProcess);
      const Handle thread(child.hThread);  // not needed: closed at once
      child_process = process.get();
    }
    WaitForSingleObject(process.get(), INFINITE);
    const EndLock lock;
    child_process = nullptr;
    return 0;
  }

  // Where no scratch folder can be made, one line on the console says which folder and
  // why, before the program stops.
  int ScratchFolder(std::string& folder) override {
    ScratchFailure failure;
    if (!MakeScratch(failure)) {
      Write(std::string(txt::SCRATCH_FAILED_PRE) + WideToGbk(failure.place) +
            std::string(txt::SCRATCH_FAILED_MID) + ScratchReason(failure.error) + "\r\n");
      return host::kAccessDenied;
    }
    folder = host::kScratchDrive;
    return 0;
  }

  // The report, then the end steps, then the end; once a console event has come, the
  // event's own end instead.
  [[noreturn]] void Stop(int code, std::span<const std::string> report) override {
    const EndLock lock;
    WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), host::ReportText(report));
    RunEndSteps();
    ExitProcess(static_cast<UINT>(code));
  }

  // A named mutex of the session.  A mutex whose holder ended without giving it back
  // is taken over (WAIT_ABANDONED); one that cannot be made leaves the program unlocked.
  void LockDrive() override {
    if (locked_) return;
    if (!drive_mutex_.valid()) {
      drive_mutex_ = Handle(CreateMutexW(nullptr, FALSE, L"Local\\QuorvelDriveC"));
      if (!drive_mutex_.valid()) return;
    }
    const DWORD result = WaitForSingleObject(drive_mutex_.get(), INFINITE);
    locked_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  }

  void UnlockDrive() override {
    if (locked_) ReleaseMutex(drive_mutex_.get());
    locked_ = false;
  }

  bool IsHiddenOrSystem(std::string_view name) override {
    const DWORD attributes = GetFileAttributesW(FilePath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  }

 private:
  std::optional<std::string> ReadConsoleLine() {
    for (;;) {
      if (auto line = wide_input_.TakeLine()) {
        if (!line->empty() && line->front() == L'\x1A') return std::nullopt;
        return WideToGbk(*line);
      }
      wchar_t buffer[1024];
      DWORD n = 0;
      SetLastError(ERROR_SUCCESS);
      const BOOL read =
          ReadConsoleW(in_, buffer, static_cast<DWORD>(std::size(buffer)), &n, nullptr);
      // Windows ends a read that Ctrl-C cut short so: the input goes on, and the program
      // is about to end by the event (ending.h), not by the end of its input.
      if (read && n == 0 && GetLastError() == ERROR_OPERATION_ABORTED) continue;
      if (!read || n == 0) {
        auto rest = wide_input_.TakeRest();
        if (!rest) return std::nullopt;
        return WideToGbk(*rest);
      }
      wide_input_.Append(buffer, n);
    }
  }

  std::optional<std::string> ReadByteLine() {
    for (;;) {
      if (auto line = input_.TakeLine()) return line;
      char buffer[4096];
      DWORD n = 0;
      if (!ReadFile(in_, buffer, sizeof buffer, &n, nullptr) || n == 0) return input_.TakeRest();
      input_.Append(buffer, n);
    }
  }

  Handle console_;  // the console window, when there is one
  HANDLE out_ = nullptr;
  bool out_is_console_ = false;
  HANDLE in_ = nullptr;
  bool in_is_console_ = false;
  host::LineSplitter<wchar_t> wide_input_;
  host::LineSplitter<char> input_;
  Handle drive_mutex_;  // made on first use
  bool locked_ = false;
};

}  // namespace
}  // namespace windows

host::Host& host::SystemHost() {
  static windows::WindowsHost host;
  return host;
}
