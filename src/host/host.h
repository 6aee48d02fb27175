// The one seam between the program and the machine it runs on.
//
// Everything that differs between hosts (the console, the clocks, pauses, child
// processes, the scratch folder, the drive lock, file attributes and the way the program
// ends) goes through `Host`.  However the program ends (normally, by the error stop, or
// asked to by the user or the system: Ctrl-C, a termination request, a closed terminal
// or console window), the host removes the scratch folder and the new file of a rewrite
// under way, and gives the window title back.  A host reports a failure as an error number
// (host/codes.h); the runtime decides what follows.  Files are reached through
// host/file.h.
//
// How a host is chosen: every build has one system host, the POSIX one (src/host/posix)
// or the Windows one (src/host/windows), as CMake targets the build.  The quorvel_host
// target compiles that folder's sources alone, among them its SystemHost and its half of
// File (host/file.h), and puts that folder's native/ on the include path, so that
// "native_handle.h" (the handle a File holds) is that host's.  Current() gives the
// system host unless UseHost installed another: the unit tests and fuzzers install an
// in-memory host (tests/support/fake_host.h) with a scripted console and clocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Local time of day as the program sees it: no date.
struct TimeOfDay {
  std::uint16_t hour = 0;        // 0..23
  std::uint16_t minute = 0;      // 0..59
  std::uint16_t second = 0;      // 0..59
  std::uint16_t hundredths = 0;  // milliseconds of the second / 10, rounded down
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows GBK bytes on the console at once.  0, or kDiskWriteError when the console did
  // not take them all.
  virtual int Write(std::string_view gbk) = 0;
  // Next line typed at the console, without its line end; nullopt once input has ended.
  virtual std::optional<std::string> ReadLine() = 0;
  // Blanks the screen and puts the cursor in the top-left corner.  0 or an error number,
  // as for Write.
  virtual int ClearScreen() = 0;
  // Sets the console window's title to the GBK text `gbk`.  0 or an error number, as for
  // Write.
  virtual int SetTitle(std::string_view gbk) = 0;
  // Saves the console window's title, for the host to give back when the program ends:
  // for the program, before it first sets the title (the command interpreter, which sets
  // it for the program, leaves it be).  Only where the console takes the title at all;
  // a second call changes nothing.
  virtual void KeepTitle() = 0;
  virtual TimeOfDay Now() = 0;
  // A clock that nobody sets and that never goes back, in milliseconds from a start of
  // its own: what time has passed, where the time of day may have been set meanwhile.
  virtual std::int64_t SteadyMilliseconds() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // Runs the command interpreter with the argument string, with the scratch folder as its
  // current folder (made first, where it is not there), and waits for it.  `program`
  // names the interpreter as Windows has it; a host without it runs its own stand-in
  // instead (the POSIX host runs quorvel-cmd, whatever `program` is).  0, or
  // kNotEnoughMemory where the interpreter could not be started for lack of memory; its
  // other failures, and what it returned, are not reported, and where no scratch folder
  // can be made nothing runs.
  virtual int RunInterpreter(std::string_view program, std::string_view arguments) = 0;
  // The program's own scratch folder, where the files it hands the command interpreter
  // lie: made on first use where only the user may write, one for every running
  // program, made again where it was removed meanwhile, and removed with what it holds
  // when the program ends.  In `folder`, the beginning of the names of its files as the
  // program names files (host/file.h): the folder name and a separator, or a form of
  // the host's own that reaches the folder without its path.  0; where no scratch folder
  // can be made, 5, once a line on the console has said which folder and why.
  virtual int ScratchFolder(std::string& folder) = 0;
  // Ends the program with exit status `code` after writing `report` (lines, no line ends)
  // to standard output as ReportText gives it.  Never returns.
  [[noreturn]] virtual void Stop(int code, std::span<const std::string> report) = 0;
  // The lock that keeps two instances of the program from changing the program's files
  // on drive C at once: LockDrive waits while another instance holds it, UnlockDrive
  // gives it back; an instance that ends gives it back too.  Where no lock can be had
  // (a folder the user may not write), the program goes on without one.
  virtual void LockDrive() = 0;
  virtual void UnlockDrive() = 0;
  // Whether the file `name` (named as in host/file.h) carries the hidden or the system
  // attribute at this moment; false for a file that is not there or cannot be asked.
  virtual bool IsHiddenOrSystem(std::string_view name) = 0;
};

// The bytes of a stop report: every line ended by CR LF, on every host.
std::string ReportText(std::span<const std::string> report);

// The host in use: the system's own unless a test installed another.
Host& Current();
// Installs `h` for the calls that follow; nullptr goes back to the system's host.
void UseHost(Host* h);
// The system's own host, made on first use.
Host& SystemHost();

// Holds the drive lock (Host::LockDrive) while it lives; Release and Take give it back
// and take it again, around a prompt.
class DriveLock {
 public:
  DriveLock() { Take(); }
  ~DriveLock() { Release(); }
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;
  void Take() {
    if (!held_) Current().LockDrive();
    held_ = true;
  }
  void Release() {
    if (held_) Current().UnlockDrive();
    held_ = false;
  }

 private:
  bool held_ = false;
};

}  // namespace host
