// The Windows host seen from outside: host_probe (beside this test) does one thing
// through the host, and the test looks at its standard output, its console and its
// exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/host.h"
#include "host/windows/handle.h"
#include "host/windows/wide.h"
#include "support/fake_host.h"
#include "support/work_dir.h"

namespace {

using testing_support::Gbk;

std::wstring ProbePath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.rfind(L'\\') + 1) + L"host_probe.exe";
}

// Reads `h` to its end.
std::string Drain(HANDLE h) {
  std::string all;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) all.append(buffer, n);
  return all;
}

struct Outcome {
  DWORD exit_code = 0;
  std::string out;  // standard output
  std::string err;  // standard error, where console text goes without a console
};

// The two ends of a pipe, each closed when it goes.
struct Pipe {
  windows::Handle read;
  windows::Handle write;
};

// Makes a pipe whose ends a child may inherit where `attributes` say so; false on a
// failure.
bool MakePipe(Pipe& pipe, SECURITY_ATTRIBUTES* attributes) {
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, attributes, 0)) return false;
  pipe.read.reset(read);
  pipe.write.reset(write);
  return true;
}

// Runs `host_probe <rest>` without a console, in `folder` (empty: this one), with `input`
// on its standard input.
Outcome RunProbe(const std::wstring& rest, std::string_view input = {},
                 const std::wstring& folder = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe in, out, err;
  if (!MakePipe(in, &inherit) || !MakePipe(out, &inherit) || !MakePipe(err, &inherit)) {
    ADD_FAILURE() << "no pipes: " << GetLastError();
    return {};
  }
  for (const windows::Handle* ours : {&in.write, &out.read, &err.read}) {
    SetHandleInformation(ours->get(), HANDLE_FLAG_INHERIT, 0);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.write.get();
  std::wstring command = L"\"" + ProbePath() + L"\" " + rest;
  PROCESS_INFORMATION child{};
  Outcome outcome;
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &child);
  // The child's ends are its own now: the reads below end when it ends.
  for (windows::Handle* theirs : {&in.read, &out.write, &err.write}) theirs->reset();
  if (!started) {
    ADD_FAILURE() << "host_probe did not start: " << GetLastError();
    return outcome;
  }
  const windows::Handle process(child.hProcess);
  const windows::Handle thread(child.hThread);
  std::thread out_reader([&] { outcome.out = Drain(out.read.get()); });
  std::thread err_reader([&] { outcome.err = Drain(err.read.get()); });
  DWORD written = 0;
  WriteFile(in.write.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  in.write.reset();
  WaitForSingleObject(process.get(), INFINITE);
  GetExitCodeProcess(process.get(), &outcome.exit_code);
  out_reader.join();
  err_reader.join();
  return outcome;
}

GTEST_TEST(WindowsHost, RedirectedInputArrivesAsGbkLines) {
  const Outcome o = RunProbe(L"read", Gbk("one\r\ntwo\n中文\r\n\r\nlast without a line end"));
  EXPECT_EQ(o.exit_code, 0u);
  EXPECT_EQ(o.err, Gbk("<one><two><中文><><last without a line end>end"));
  EXPECT_EQ(o.out, "");
}

GTEST_TEST(WindowsHost, AnErrorStopReportsOnStandardOutputWithCrLf) {
  const Outcome o = RunProbe(L"stop");
  EXPECT_EQ(o.exit_code, static_cast<DWORD>(host::kBadNumber));
  // MENU, where it stopped, and main above it.
  EXPECT_EQ(o.out, "Runtime error 106 at $00402E70\r\n  $00402E70\r\n  $0040F200\r\n\r\n");
  EXPECT_EQ(o.err, "");
}

GTEST_TEST(WindowsHost, RunQuotesTheProgramAndWaitsForIt) {
  // The probe runs a second probe, which shows the command line it was given.
  const std::wstring probe = ProbePath();
  const Outcome o = RunProbe(L"run " + probe + L"|args 中文  two  spaces");
  EXPECT_EQ(o.exit_code, 0u);
  EXPECT_EQ(o.err, "\"" + windows::WideToGbk(probe) + Gbk("\"  args 中文  two  spaces") + "back");
  EXPECT_EQ(o.out, "");
}

// The interpreter runs in the probe's scratch folder, a folder of its own in the user's
// temporary folder that goes when the probe ends: the probe's current folder gets nothing.
GTEST_TEST(WindowsHost, TheCommandInterpreterWritesToTheConsoleSideNotStandardOutput) {
  const auto folder = testing_support::MakeTempFolder();
  const Outcome o =
      RunProbe(L"run c:\\windows\\system32\\cmd.exe|/c echo visible& cd& echo 好>好.txt", {},
               folder.wstring());
  EXPECT_EQ(o.exit_code, 0u);
  EXPECT_THAT(o.err, testing::HasSubstr("visible"));
  EXPECT_THAT(o.err, testing::EndsWith("back"));
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // "cd" shows the interpreter's current folder.
  const std::size_t from = o.err.find("visible\r\n") + 9;
  const std::size_t to = o.err.find("\r\n", from);
  ASSERT_NE(to, std::string::npos) << o.err;
  const std::filesystem::path scratch(windows::GbkToWide(o.err.substr(from, to - from)));
  EXPECT_TRUE(scratch.filename().wstring().starts_with(L"quorvel-")) << o.err;
  EXPECT_FALSE(std::filesystem::exists(scratch)) << o.err;
  std::filesystem::remove_all(folder);
}

// Sets environment variables for the programs the test starts while it lives, and puts
// them back.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<std::wstring, std::wstring>> settings) {
    for (const auto& [name, value] : settings) {
      std::wstring old(32768, L'\0');
      const DWORD n =
          GetEnvironmentVariableW(name.c_str(), old.data(), static_cast<DWORD>(old.size()));
      old_.emplace_back(name, n == 0 ? std::nullopt : std::optional(old.substr(0, n)));
      SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
  }
  ~Environment() {
    for (const auto& [name, value] : old_) {
      SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> old_;
};

// The folder `cd` showed in the probe's console text, after "visible".
std::filesystem::path ShownFolder(const std::string& err) {
  const std::size_t from = err.find("visible\r\n") + 9;
  const std::size_t to = err.find("\r\n", from);
  if (to == std::string::npos) return {};
  return windows::GbkToWide(err.substr(from, to - from));
}

std::wstring TemporaryFolder() {
  std::wstring temp(32768, L'\0');
  temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  return temp;
}

// Making its scratch folder, the probe removes the folders that instances no longer
// running left in the same place, with what is in them; a folder of the pattern that a
// running instance holds stays, and so does a folder of another name.
GTEST_TEST(WindowsHost, TheScratchFolderTakesWhatDeadInstancesLeft) {
  const std::filesystem::path temp = TemporaryFolder();
  const auto dead = temp / "quorvel-4000000-0";
  const auto held = temp / "quorvel-4000001-0";
  const auto other = temp / "quorvel-mine";
  for (const auto& folder : {dead, held, other}) std::filesystem::create_directories(folder);
  std::ofstream(dead / "set.bat") << "@echo off\r\n";
  windows::Handle hold(CreateFileW(held.c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(hold.valid());

  const Outcome o = RunProbe(L"run c:\\windows\\system32\\cmd.exe|/c echo visible& cd");
  EXPECT_EQ(o.exit_code, 0u) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_FALSE(std::filesystem::exists(ShownFolder(o.err))) << o.err;
  hold.reset();
  std::filesystem::remove_all(held);
  std::filesystem::remove_all(other);
}

// A temporary folder that is not there: the profile's own temporary folder takes its
// place.
GTEST_TEST(WindowsHost, AMissingTemporaryFolderFallsBackToTheProfilesOwn) {
  std::wstring local(32768, L'\0');
  local.resize(
      GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), static_cast<DWORD>(local.size())));
  ASSERT_FALSE(local.empty());
  const Environment missing{{L"TEMP", L"C:\\quorvel-no-such-folder"},
                            {L"TMP", L"C:\\quorvel-no-such-folder"}};
  const Outcome o = RunProbe(L"run c:\\windows\\system32\\cmd.exe|/c echo visible& cd");
  EXPECT_EQ(o.exit_code, 0u) << o.err;
  const std::filesystem::path shown = ShownFolder(o.err);
  EXPECT_EQ(shown.parent_path(), std::filesystem::path(local) / "Temp") << o.err;
  EXPECT_TRUE(shown.filename().wstring().starts_with(L"quorvel-")) << o.err;
  EXPECT_FALSE(std::filesystem::exists(shown));
}

// With no place left, one line says which folder could not be made and why, and the
// program stops with 5.
GTEST_TEST(WindowsHost, NoPlaceForTheScratchFolderIsSaidThenStops) {
  const Environment missing{{L"TEMP", L"C:\\quorvel-no-such-folder"},
                            {L"TMP", L"C:\\quorvel-no-such-folder"},
                            {L"LOCALAPPDATA", L"C:\\quorvel-no-such-folder\\local"}};
  const Outcome o = RunProbe(L"scratch");
  EXPECT_EQ(o.exit_code, static_cast<DWORD>(host::kAccessDenied));
  EXPECT_EQ(o.err,
            Gbk("无法建立临时文件夹 C:\\quorvel-no-such-folder：系统找不到指定的路径。\r\n"));
  EXPECT_TRUE(o.out.starts_with("Runtime error 5 at ")) << o.out;
}

// A pseudo console, closed when it goes.
struct ClosePseudo {
  void operator()(HPCON console) const { ClosePseudoConsole(console); }
};
using PseudoConsole = std::unique_ptr<std::remove_pointer_t<HPCON>, ClosePseudo>;

// Runs `host_probe <rest>` in a console of its own (a pseudo console, so that no window
// is needed) and waits for it; its exit status.
DWORD RunProbeInConsole(const std::wstring& rest) {
  Pipe in, out;
  if (!MakePipe(in, nullptr) || !MakePipe(out, nullptr)) {
    ADD_FAILURE() << "no pipes: " << GetLastError();
    return 1;
  }
  HPCON made = nullptr;
  if (FAILED(CreatePseudoConsole({80, 25}, in.read.get(), out.write.get(), 0, &made))) {
    ADD_FAILURE() << "no pseudo console";
    return 1;
  }
  PseudoConsole console(made);
  in.read.reset();
  out.write.reset();
  // What the console sends to its terminal must be read, or it may stall.
  std::thread drain([&] { Drain(out.read.get()); });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console.get(),
                            sizeof made, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  std::wstring command = L"\"" + ProbePath() + L"\" " + rest;
  PROCESS_INFORMATION child{};
  DWORD exit_code = 1;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                     nullptr, nullptr, &startup.StartupInfo, &child)) {
    const windows::Handle process(child.hProcess);
    const windows::Handle thread(child.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    GetExitCodeProcess(process.get(), &exit_code);
  } else {
    ADD_FAILURE() << "host_probe did not start: " << GetLastError();
  }
  DeleteProcThreadAttributeList(attributes);
  // Closing the console ends what it sends, and so the drain.
  console.reset();
  in.write.reset();
  drain.join();
  return exit_code;
}

GTEST_TEST(WindowsHost, TheConsoleShowsGbkWhateverItsCodePageAndClears) {
  const auto folder = testing_support::MakeTempFolder();
  const auto record = folder / "record.txt";
  ASSERT_EQ(RunProbeInConsole(L"console " + record.wstring()), 0u);
  // The first row and the cursor after writing, then the same after clearing.
  EXPECT_EQ(testing_support::ReadBytes(record), "选项：\n2,1\n\n0,0\n");
  std::filesystem::remove_all(folder);
}

// The host reads the file's own attributes; a file that is not there has neither.
GTEST_TEST(WindowsHost, TellsAHiddenOrSystemFile) {
  testing_support::WorkDir dir;
  EXPECT_FALSE(host::SystemHost().IsHiddenOrSystem("f.dat"));
  dir.Put("f.dat", "x");
  const std::pair<DWORD, bool> cases[] = {{FILE_ATTRIBUTE_NORMAL, false},
                                          {FILE_ATTRIBUTE_READONLY, false},
                                          {FILE_ATTRIBUTE_HIDDEN, true},
                                          {FILE_ATTRIBUTE_SYSTEM, true},
                                          {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true}};
  for (const auto& [attributes, hidden_or_system] : cases) {
    ASSERT_TRUE(SetFileAttributesW(L"f.dat", attributes));
    EXPECT_EQ(host::SystemHost().IsHiddenOrSystem("f.dat"), hidden_or_system) << attributes;
  }
  SetFileAttributesW(L"f.dat", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
