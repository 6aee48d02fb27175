// The command lines the program hands to the Windows command interpreter, and Exec,
// which runs one of them and waits for it, in the program's scratch folder.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The interpreter.  On POSIX hosts quorvel-cmd stands in for it (see host::Host::RunInterpreter).
inline constexpr std::string_view kInterpreter = "c:\\windows\\system32\\cmd.exe";

// The files of the scratch folder that the command lines name: the title batch and the
// system-information report.
inline constexpr std::string_view kTitleBatch = "set.bat";
inline constexpr std::string_view kReport = "test.txt";

// The files on drive C the core-count check writes: the count itself, and the batch
// that probes it (each command line below that names one of them names it so, as does
// the probe's text PROBE_APPEND, as corecount.cpp checks).
inline constexpr std::string_view kCoreCountFile = "c:\\cputest.dat";
inline constexpr std::string_view kProbeBatch = "c:\\cputest.bat";

// Start screen: run the title batch, then remove it.
inline constexpr std::string_view kCallTitleBatch = "/c call set.bat";
inline constexpr std::string_view kDeleteTitleBatch = "/c del /q set.bat";
// Core-count check: run the probe batch, then remove it; the core-count file's hidden
// and system attributes off before it is rewritten, and on again afterwards (with two
// blanks before the path).
inline constexpr std::string_view kCallProbeBatch = "/c call c:\\cputest.bat";
inline constexpr std::string_view kDeleteProbeBatch = "/c del /q c:\\cputest.bat";
inline constexpr std::string_view kShowCoreCountFile = "/c attrib -s -h c:\\cputest.dat";
inline constexpr std::string_view kHideCoreCountFile = "/c attrib +s +h  c:\\cputest.dat";
// System-information capture: make the report, then remove it.
inline constexpr std::string_view kMakeReport = "/c systeminfo >test.txt";
inline constexpr std::string_view kDeleteReport = "/c del /q test.txt";

// Each command line above names its file by the constant: tied here at compile time.
constexpr bool CommandOn(std::string_view line, std::string_view command, std::string_view file) {
  return line.size() == command.size() + file.size() && line.starts_with(command) &&
         line.ends_with(file);
}
static_assert(CommandOn(kCallTitleBatch, "/c call ", kTitleBatch));
static_assert(CommandOn(kDeleteTitleBatch, "/c del /q ", kTitleBatch));
static_assert(CommandOn(kCallProbeBatch, "/c call ", kProbeBatch));
static_assert(CommandOn(kDeleteProbeBatch, "/c del /q ", kProbeBatch));
static_assert(CommandOn(kShowCoreCountFile, "/c attrib -s -h ", kCoreCountFile));
static_assert(CommandOn(kHideCoreCountFile, "/c attrib +s +h  ", kCoreCountFile));
static_assert(CommandOn(kMakeReport, "/c systeminfo >", kReport));
static_assert(CommandOn(kDeleteReport, "/c del /q ", kReport));

// The program's name of `file` in the scratch folder, where the interpreter runs
// (host::Host::ScratchFolder).  Where no scratch folder can be made, the program stops with
// the run-time error stop.
std::string InScratch(std::string_view file);

// Runs the interpreter with `arguments` and waits for it to end.  What it returned, and
// whether it could be started, are not looked at: the caller goes on either way, except
// where memory was short to start it, which stops the program with the run-time error
// stop kNotEnoughMemory.
void Exec(std::string_view arguments);

}  // namespace quorvel
