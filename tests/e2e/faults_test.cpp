// Faults that a person or a broken machine can bring about, one row each, against the
// real programs in a terminal of their own.  A row arranges the current folder, drive C
// and the folder of the programs, types its keys at the prompts, and states what must
// be left: the exit status; standard output, which holds the error report naming the
// procedures it stopped in, or nothing; what the terminal showed; and every file in the
// current folder and on drive C, byte for byte, with its hidden, system and read-only
// attributes.  The scratch folder, which the program makes in its data folder beside
// drive C, must be gone after every row, and the user's temporary folder left empty.
//
// Rows about permissions run the program as an unprivileged user when the suite runs as
// root, for whom permission bits stop nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "e2e/shown.h"
#include "host/codes.h"
#include "host/posix/attributes.h"
#include "support/fake_host.h"
#include "support/lacking.h"
#include "support/pty_process.h"
#include "support/unprivileged.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Gbk;
using testing_support::PtyProcess;
using testing_support::Shown;

constexpr unsigned kHS = posix::kHidden | posix::kSystem;
// Ctrl-D at the start of a line: the terminal ends standard input.
constexpr std::string_view kEndOfInput = "\x04";

// A file or folder left behind.  Folders are listed with a trailing "/".
struct Entry {
  std::string bytes;
  unsigned attributes = 0;  // hidden, system, and read-only when its owner may not write it
  bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

void PrintTo(const Entry& e, std::ostream* os) {
  *os << '"';
  for (unsigned char c : e.bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      *os << c;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      *os << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  *os << '"';
  if ((e.attributes & posix::kHidden) != 0) *os << " hidden";
  if ((e.attributes & posix::kSystem) != 0) *os << " system";
  if ((e.attributes & posix::kReadOnly) != 0) *os << " read-only";
}

const Entry kFolder{};
const Entry kPipe{"<named pipe>"};

// The folders of one row: root/cwd is the current folder, root/xdg holds drive C,
// root/bin the programs, root/tmp is the user's temporary folder (TMPDIR).
struct Sandbox {
  std::string root = testing_support::MakeTempDir();
  std::string cwd = root + "/cwd";
  std::string xdg = root + "/xdg";
  std::string drive = xdg + "/quorvel/drive_c";
  std::string bin = root + "/bin";
  std::string tmp = root + "/tmp";
  // Parts that keep the suite's own owner when the rest is handed to the unprivileged user.
  std::vector<std::string> keep_owner;

  Sandbox() {
    fs::create_directories(cwd);
    fs::create_directories(drive);
    fs::create_directories(bin);
    fs::create_directories(tmp);
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
  }

  // Writes `bytes` to the file `path` and gives it `attributes`.
  static void Put(const std::string& path, std::string_view bytes, unsigned attributes = 0) {
    testing_support::WriteBytes(path, bytes);
    if (attributes != 0) {
      ASSERT_EQ(posix::SetAttributes(path, attributes), 0) << path;
    }
  }
  // The core count a previous run left: "1", hidden and system.
  void StoredCount(std::string_view bytes = "1\r\n") const {
    Put(drive + "/cputest.dat", bytes, kHS);
  }
};

// Everything under `folder`, by path relative to it; nullopt when it does not exist.
std::optional<Listing> ListFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  Listing listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      listing[name + "/"] = kFolder;
    } else if (entry.is_fifo()) {
      listing[name] = kPipe;  // reading it would wait for a writer
    } else {
      const std::string path = entry.path().string();
      struct stat st {};
      const bool read_only = stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
      listing[name] = {testing_support::ReadBytes(path),
                       (posix::GetAttributes(path) & kHS) | (read_only ? posix::kReadOnly : 0u)};
    }
  }
  return listing;
}

// Where each procedure stands in a stop report.
const std::map<std::string, std::string> kLocations = {
    {"main", "$0040F200"},      {"START", "$0044B630"},  {"STARTSCREEN", "$004200D0"},
    {"CORECOUNT", "$00493C70"}, {"WIZARD", "$00432200"}, {"SYSINFO", "$004777A0"},
    {"CAPTURE", "$004FA820"},   {"MENU", "$00402E70"},   {"SETCPU", "$00409490"},
    {"TEST", "$004749E0"},      {"CLASS", "$0047F4D0"},  {"PRINT", "$0043B5E0"}};

// What the program writes to standard output when it stops with `code` inside the
// procedures `levels`, outermost first: the innermost one's location in the first line
// and again in the second, then the levels above it, and an empty line.
std::string StopReport(int code, const std::vector<std::string>& levels) {
  std::string text =
      "Runtime error " + std::to_string(code) + " at " + kLocations.at(levels.back()) + "\r\n";
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    text += "  " + kLocations.at(*level) + "\r\n";
  }
  return text + "\r\n";
}

// Which command interpreter lies beside quorvel.
enum class Interpreter {
  kReal,
  kMissing,    // none at all
  kNoReport,   // the real one, except that systeminfo makes nothing
  kBigReport,  // the real one, except that systeminfo makes BigReport()
};

// Waits for `text` on the terminal, then types `keys`.
struct Step {
  std::string text;
  std::string keys;
  std::chrono::seconds timeout = 30s;
  std::function<void(Sandbox&)> before_keys = nullptr;  // done when the text has appeared
};

struct Row {
  std::string name;
  // quorvel-quick in quorvel's place: the row's test runs only lead to what follows them.
  bool quick = false;
  std::function<void(Sandbox&)> arrange = [](Sandbox&) {};
  bool unprivileged = false;       // run without root's privileges
  bool needs_root = false;         // the arrangement needs root (another user's folder)
  bool close_stdin = false;        // start without standard input
  bool nonblocking_stdin = false;  // start with standard input that does not wait
  std::string stdin_command = {};  // start with standard input piped from this shell command
  bool hide_proc = false;          // start with an empty /proc (needs root)
  bool no_home = false;            // start with HOME and XDG_DATA_HOME unset
  std::string home = {};           // when set: start with HOME so, XDG_DATA_HOME unset
  int file_size_limit = 0;         // start under this limit of a file's size in bytes (ulimit -f)
  // Start through `/bin/sh -c` with this command line, in which "$@" is the program's.
  std::string shell = {};
  // The password database seen through nss_wrapper, when set: its passwd file for the
  // user the program runs as.
  std::function<std::string(const Sandbox&, uid_t)> passwd = nullptr;
  std::string preload = {};  // a library preloaded into the programs, when set
  Interpreter interpreter = Interpreter::kReal;
  std::vector<Step> steps = {};
  int exit_status = 0;
  std::vector<std::string> stopped_in = {};  // procedures of the error stop, outermost first
  std::vector<std::string> shown = {};       // terminal texts, in this order
  std::vector<std::string> not_shown = {};
  std::optional<Listing> cwd = Listing{};    // nullopt: the current folder is gone
  std::optional<Listing> drive = Listing{};  // nullopt: drive C was never made
};

std::ostream& operator<<(std::ostream& os, const Row& row) {
  return os << row.name;
}

// --- what the program writes and shows ----------------------------------------------

const std::string kProbeBatch =
    std::string(txt::BAT_ECHO_OFF) + "\r\n" + std::string(txt::PROBE_APPEND) + "\r\n";
const std::string kTitleSet =
    testing_support::WithVersion("\x1b]0;Quorvel -- quorvel v@QUORVEL_VERSION@");
const std::string kBannerTop = Shown(txt::BOX_STARS);
const std::string kBannerMaker = Shown(txt::BOX_MAKER);
const std::string kWizard = Shown(txt::WIZARD_HEAD);
const std::string kCoresPrompt = Shown(txt::PROMPT_CORES);
const std::string kCoresAgainPrompt = Shown(txt::PROMPT_CORES_AGAIN);
const std::string kMenuPrompt = Shown(txt::MENU_PROMPT);
const std::string kMenuHead = Shown(txt::MENU_HEAD);
const std::string kSavePrompt = Shown(txt::SAVE_PROMPT);
const std::string kSaveRetry = Shown(txt::SAVE_RETRY);
const std::string kSaving = Shown(txt::SAVING);
const std::string kPressEnter = Shown(txt::PRESS_ENTER);
const std::string kResultName = Shown(txt::RESULT_FILE);  // on disk in UTF-8

const Listing kStoredCount = {{"cputest.dat", {"1\r\n", kHS}}};

// A quorvel-cmd planted in the current folder: it leaves a mark when it runs.
const std::string kPlantedScript = "#!/bin/sh\necho ran >>planted-ran.txt\n";
const Listing kPlanted = {{"quorvel-cmd", {kPlantedScript}}};
void PlantInterpreter(const Sandbox& s) {
  testing_support::WriteBytes(s.cwd + "/quorvel-cmd", kPlantedScript);
  fs::permissions(s.cwd + "/quorvel-cmd", fs::perms(0755));
}

// 300 bytes of noise that begin with `first`, the same on every run.
std::string Noise(std::string first) {
  std::mt19937 random(20240611);
  std::string bytes = std::move(first);
  while (bytes.size() < 300) bytes.push_back(static_cast<char>(random() & 0xFF));
  return bytes;
}

// A report of 10,000 lines of 1,000 bytes each.  Line k begins "line k" and is filled
// with one letter; line 16 has a two-byte GBK character across bytes 255 and 256.
std::string BigReport() {
  std::string report;
  report.reserve(10000 * 1002);
  for (int k = 1; k <= 10000; ++k) {
    std::string line = "line " + std::to_string(k) + " ";
    line.resize(1000, static_cast<char>('a' + k % 26));
    if (k == 16) line.replace(254, 2, "\xD6\xD0");  // 中
    report += line + "\r\n";
  }
  return report;
}

// A report of 30 lines, "mine 1" to "mine 30".
std::string SmallReport() {
  std::string report;
  for (int k = 1; k <= 30; ++k) report += "mine " + std::to_string(k) + "\r\n";
  return report;
}

// What the terminal shows of captured report line k: its first 255 bytes.  Of line 16
// that is 254 bytes and the first half of a character, which shows as "?".
std::string ShownReportLine(int k) {
  std::string line = "line " + std::to_string(k) + " ";
  line.resize(255, static_cast<char>('a' + k % 26));
  if (k == 16) line.back() = '?';
  return line + "\r\n";
}

// The user's entry in the password database: the home folder is the sandbox's "home".
std::string PasswdHome(const Sandbox& s, uid_t uid) {
  const std::string id = std::to_string(uid);
  return "me:x:" + id + ":" + id + "::" + s.root + "/home:/bin/sh\n";
}

// A stored count in the drive C of that home folder.
void StoredCountInThePasswdHome(Sandbox& s) {
  s.drive = s.root + "/home/.local/share/quorvel/drive_c";
  fs::create_directories(s.drive);
  s.StoredCount();
}

std::vector<Row> Rows() {
  return {
      // --- folders the program may not write --------------------------------------
      // The batch files and the report go to the scratch folder: a current folder the
      // user may not write stops nothing before a save.
      {.name = "ReadOnlyCurrentFolder",
       .quick = true,
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::permissions(s.cwd, fs::perms(0555));
           },
       .unprivileged = true,
       .steps = {{kMenuPrompt, "1\r"}, {kSavePrompt, "y\r", 600s}},
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "TEST", "CLASS", "PRINT"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead, kSaving},
       .drive = kStoredCount},
      // Only the operating system refuses here: the folder has its write bits, for its
      // owner, who is not the user running the program.
      {.name = "CurrentFolderOfAnotherUser",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::permissions(s.cwd, fs::perms(0755));
             s.keep_owner.push_back(s.cwd);
           },
       .unprivileged = true,
       .needs_root = true,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead},
       .drive = kStoredCount},
      // The scratch folder lies in the data folder: a temporary folder that cannot be
      // written stops nothing.
      {.name = "TemporaryFolderNotWritable",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::permissions(s.tmp, fs::perms(0555));
           },
       .unprivileged = true,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerTop, kMenuHead},
       .drive = kStoredCount},
      // The current folder removed while the program waits at the save prompt: the
      // result file's folder is not there.
      {.name = "CurrentFolderRemovedAtTheSavePrompt",
       .quick = true,
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .steps = {{kMenuPrompt, "1\r"},
                 {kSavePrompt, "y\r", 600s, [](Sandbox& s) { fs::remove_all(s.cwd); }}},
       .exit_status = host::kPathNotFound,
       .stopped_in = {"main", "TEST", "CLASS", "PRINT"},
       .shown = {kSaving},
       .cwd = std::nullopt,
       .drive = kStoredCount},
      {.name = "DriveCNotWritable",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::permissions(s.drive, fs::perms(0555));
           },
       .unprivileged = true,
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kTitleSet, kBannerMaker},
       .not_shown = {kMenuHead},
       .drive = kStoredCount},
      // The count can be read but not rewritten; the probe's mark is not appended either.
      {.name = "ReadOnlyCoreCountFile",
       .arrange =
           [](Sandbox& s) {
             Sandbox::Put(s.drive + "/cputest.dat", "1\r\n");
             fs::permissions(s.drive + "/cputest.dat", fs::perms(0444));
           },
       .unprivileged = true,
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kWizard},
       .drive = Listing{{"cputest.dat", {"1\r\n", posix::kReadOnly}}}},
      {.name = "DriveCCannotBeMade",
       .arrange =
           [](Sandbox& s) {
             fs::remove_all(s.xdg + "/quorvel");
             fs::permissions(s.xdg, fs::perms(0555));
           },
       .unprivileged = true,
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kTitleSet, kBannerMaker},
       .not_shown = {kWizard},
       .drive = std::nullopt},

      // --- no command interpreter, or one that does not make the report -------------
      // It goes on unreported: no title, the banner; then the core-count file, which the
      // probe batch never made, cannot be opened.
      {.name = "InterpreterMissingOnAFreshMachine",
       .arrange = [](Sandbox& s) { fs::remove_all(s.xdg + "/quorvel"); },
       .interpreter = Interpreter::kMissing,
       .exit_status = host::kFileNotFound,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kTitleSet, kWizard},
       .drive = Listing{{"cputest.bat", {kProbeBatch}}}},
      // The stored count can be read, but nothing took its hidden attribute off, so it
      // cannot be rewritten: it stays as it was.
      {.name = "InterpreterMissingWithAStoredCount",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .interpreter = Interpreter::kMissing,
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kTitleSet},
       .drive = Listing{{"cputest.bat", {kProbeBatch}}, {"cputest.dat", {"1\r\n", kHS}}}},
      // No memory to start the interpreter: its first command stops the program, with the
      // code that says so, before the title and the banner.
      {.name = "NoMemoryToStartTheInterpreter",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .preload = QUORVEL_NO_SPAWN_MEMORY_SHIM,
       .exit_status = host::kNotEnoughMemory,
       .stopped_in = {"main", "START", "STARTSCREEN"},
       .not_shown = {kTitleSet, kBannerMaker},
       .drive = kStoredCount},
      {.name = "ReportNotMade",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .interpreter = Interpreter::kNoReport,
       .exit_status = host::kFileNotFound,
       .stopped_in = {"main", "START", "SYSINFO", "CAPTURE"},
       .shown = {kTitleSet, kBannerMaker},
       .not_shown = {kMenuHead},
       .drive = kStoredCount},
      // Only the first 255 bytes of each captured line are kept; the half of a character
      // cut off at byte 255 shows as "?".
      {.name = "HugeReport",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .interpreter = Interpreter::kBigReport,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {"\r\n" + ShownReportLine(16) + ShownReportLine(17) + ShownReportLine(25) +
                 ShownReportLine(26) + "\r\n" + kMenuHead},
       .drive = kStoredCount},

      // --- hidden files and folders where the program writes files -----------------
      // The user's own files of the scratch files' names are neither read, run,
      // overwritten nor deleted.
      {.name = "UsersOwnBatchAndReport",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             Sandbox::Put(s.cwd + "/set.bat", "rem mine\r\n");
             Sandbox::Put(s.cwd + "/test.txt", SmallReport());
           },
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead},
       .not_shown = {"mine 16"},
       .cwd = Listing{{"set.bat", {"rem mine\r\n"}}, {"test.txt", {SmallReport()}}},
       .drive = kStoredCount},
      {.name = "HiddenTitleBatchOfTheUser",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             Sandbox::Put(s.cwd + "/set.bat", "rem mine\r\n", posix::kHidden);
           },
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead},
       .cwd = Listing{{"set.bat", {"rem mine\r\n", posix::kHidden}}},
       .drive = kStoredCount},
      {.name = "HiddenProbeBatch",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             Sandbox::Put(s.drive + "/cputest.bat", "rem mine\r\n", posix::kHidden);
           },
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kTitleSet, kBannerMaker},
       .not_shown = {kMenuHead},
       .drive = Listing{{"cputest.bat", {"rem mine\r\n", posix::kHidden}},
                        {"cputest.dat", {"1\r\n", kHS}}}},
      {.name = "CoreCountFileIsAFolder",
       .arrange = [](Sandbox& s) { fs::create_directory(s.drive + "/cputest.dat"); },
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kWizard},
       .drive = Listing{{"cputest.dat/", kFolder}}},
      {.name = "FolderOfTheReportsName",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::create_directory(s.cwd + "/test.txt");
           },
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kBannerMaker, kMenuHead},
       .cwd = Listing{{"test.txt/", kFolder}},
       .drive = kStoredCount},
      // A test run of ten timed runs, then the save fails; the folder and what is in it
      // stay as they were.
      {.name = "ResultFileNameIsAFolder",
       .quick = true,
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             fs::create_directory(s.cwd + "/" + kResultName);
             Sandbox::Put(s.cwd + "/" + kResultName + "/notes.txt", "mine\r\n");
           },
       .steps = {{kMenuPrompt, "1\r"}, {kSavePrompt, "x\r", 600s}, {kSaveRetry, "y\r"}},
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "TEST", "CLASS", "PRINT"},
       .shown = {kSaving},
       .cwd = Listing{{kResultName + "/", kFolder}, {kResultName + "/notes.txt", {"mine\r\n"}}},
       .drive = kStoredCount},

      // --- the core-count file holds noise ------------------------------------------
      // No count in it: the wizard asks, and its answer replaces the noise.
      {.name = "CoreCountFileOfNoise",
       .arrange = [](Sandbox& s) { Sandbox::Put(s.drive + "/cputest.dat", Noise("\xA7"), kHS); },
       .steps = {{kCoresPrompt, "2\r"}, {kCoresAgainPrompt, "2\r"}, {kMenuPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kWizard, kMenuHead},
       .drive = Listing{{"cputest.dat", {"2\r\n", kHS}}}},
      // Noise after a digit: the digit is the count.
      {.name = "CoreCountDigitBeforeNoise",
       .arrange = [](Sandbox& s) { Sandbox::Put(s.drive + "/cputest.dat", Noise("3\xA7"), kHS); },
       .steps = {{kMenuPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kMenuHead},
       .not_shown = {kWizard},
       .drive = Listing{{"cputest.dat", {"3\r\n", kHS}}}},

      // --- standard input ends at each prompt ---------------------------------------
      {.name = "InputEndsAtTheMenu",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .steps = {{kMenuPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .drive = kStoredCount},
      {.name = "NoStandardInputAtAll",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .close_stdin = true,
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kMenuPrompt},
       .drive = kStoredCount},
      // Standard input left in non-blocking mode by whatever ran before: the program
      // still waits for each line.
      {.name = "NonBlockingStandardInput",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .nonblocking_stdin = true,
       .steps = {{kMenuPrompt, "3\r"},
                 {kCoresPrompt, "2\r"},
                 {kCoresAgainPrompt, "2\r"},
                 {kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .drive = Listing{{"cputest.dat", {"2\r\n", kHS}}}},
      // The program ended during the wizard: the probe's mark stays, visible, and the
      // next start asks again.
      {.name = "InputEndsAtTheWizard",
       .arrange = [](Sandbox& s) { fs::remove_all(s.xdg + "/quorvel"); },
       .steps = {{kCoresPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "CORECOUNT", "WIZARD"},
       .drive = Listing{{"cputest.dat", {"@ \r\n"}}}},
      {.name = "InputEndsAtTheWizardsSecondEntry",
       .arrange = [](Sandbox& s) { fs::remove_all(s.xdg + "/quorvel"); },
       .steps = {{kCoresPrompt, "2\r"}, {kCoresAgainPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "CORECOUNT", "WIZARD"},
       .drive = Listing{{"cputest.dat", {"@ \r\n"}}}},
      // SETCPU has taken the attributes off; the count stays, visible.
      {.name = "InputEndsAtTheReset",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .steps = {{kMenuPrompt, "3\r"}, {kCoresPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "SETCPU"},
       .drive = Listing{{"cputest.dat", {"1\r\n"}}}},
      {.name = "InputEndsAtTheResetsSecondEntry",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .steps = {{kMenuPrompt, "3\r"}, {kCoresPrompt, "2\r"}, {kCoresAgainPrompt, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "SETCPU"},
       .drive = Listing{{"cputest.dat", {"1\r\n"}}}},
      // After ten timed runs: no result file.
      {.name = "InputEndsAtTheSavePrompt",
       .quick = true,
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .steps = {{kMenuPrompt, "1\r"}, {kSavePrompt, "\x04", 600s}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "TEST", "CLASS"},
       .drive = kStoredCount},
      {.name = "InputEndsAtPressEnter",
       .arrange = [](Sandbox& s) { s.StoredCount("0\r\n"); },
       .steps = {{kMenuPrompt, "1\r"}, {kPressEnter, "\x04"}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "TEST"},
       .drive = Listing{{"cputest.dat", {"0\r\n", kHS}}}},

      // --- a named pipe where the program reads or writes a file ---------------------
      // Refused with access denied at once, never waited on.
      // Pipes of the scratch files' names in the current folder are left alone.
      {.name = "PipesOfTheScratchNames",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             ASSERT_EQ(mkfifo((s.cwd + "/set.bat").c_str(), 0666), 0);
             ASSERT_EQ(mkfifo((s.cwd + "/test.txt").c_str(), 0666), 0);
           },
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead},
       .cwd = Listing{{"set.bat", kPipe}, {"test.txt", kPipe}},
       .drive = kStoredCount},
      // The probe's mark cannot be appended, nor the attributes taken off; reading it
      // is refused.
      {.name = "PipeForCoreCountFile",
       .arrange =
           [](Sandbox& s) { ASSERT_EQ(mkfifo((s.drive + "/cputest.dat").c_str(), 0666), 0); },
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kWizard},
       .drive = Listing{{"cputest.dat", kPipe}}},
      {.name = "PipeForResultFile",
       .quick = true,
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             ASSERT_EQ(mkfifo((s.cwd + "/" + kResultName).c_str(), 0666), 0);
           },
       .steps = {{kMenuPrompt, "1\r"}, {kSavePrompt, "y\r", 600s}},
       .exit_status = host::kAccessDenied,
       .stopped_in = {"main", "TEST", "CLASS", "PRINT"},
       .shown = {kSaving},
       .cwd = Listing{{kResultName, kPipe}},
       .drive = kStoredCount},

      // --- what a hostile or unlucky environment brings -----------------------------
      // A file-size limit below the title batch's size: the write fails, and the program
      // stops with the write fault, its unfinished new file removed.
      {.name = "FileSizeLimit",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .file_size_limit = 40,
       .exit_status = host::kWriteFault,
       .stopped_in = {"main", "START", "STARTSCREEN"},
       .not_shown = {kBannerTop, kTitleSet},
       .drive = kStoredCount},
      // New files of rewrites that a kill cut short, on drive C: the core-count check
      // removes those of its own files, and nothing else.
      {.name = "LeftoversOfKilledRewrites",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             Sandbox::Put(s.drive + "/.cputest.dat.k1LLed", "2");
             Sandbox::Put(s.drive + "/.cputest.bat.a0b1c2", "@echo off\r\n");
             Sandbox::Put(s.drive + "/.mine.txt.k1LLed", "mine");
             Sandbox::Put(s.drive + "/.cputest.dat.mine", "mine");
           },
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kMenuHead},
       .drive = Listing{{"cputest.dat", {"1\r\n", kHS}},
                        {".mine.txt.k1LLed", {"mine"}},
                        {".cputest.dat.mine", {"mine"}}}},
      // Without /proc the program still finds quorvel-cmd beside itself; the one planted
      // in the current folder never runs.
      {.name = "PlantedInterpreterWithoutProc",
       .arrange =
           [](Sandbox& s) {
             s.StoredCount();
             PlantInterpreter(s);
           },
       .hide_proc = true,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kBannerMaker, kMenuHead},
       .cwd = kPlanted,
       .drive = kStoredCount},
      // Nor when none lies beside it: as with no interpreter at all.
      {.name = "PlantedInterpreterWithoutProcOrHelper",
       .arrange =
           [](Sandbox& s) {
             fs::remove_all(s.xdg + "/quorvel");
             PlantInterpreter(s);
           },
       .hide_proc = true,
       .interpreter = Interpreter::kMissing,
       .exit_status = host::kFileNotFound,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kBannerMaker},
       .not_shown = {kTitleSet, kWizard},
       .cwd = kPlanted,
       .drive = Listing{{"cputest.bat", {kProbeBatch}}}},
      // 256 MB without a line end: the line is cut to its first 254 bytes as it arrives,
      // blanks all, so the menu reads on, to the end of the input.
      {.name = "EndlessInputLine",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .stdin_command = "head -c 268435456 /dev/zero",
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kMenuHead, kMenuPrompt},
       .drive = kStoredCount},
      // With HOME unset, drive C lies in the home folder of the password database.
      {.name = "HomeFromThePasswordDatabase",
       .arrange = StoredCountInThePasswdHome,
       .unprivileged = true,
       .no_home = true,
       .passwd = PasswdHome,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kMenuHead},
       .drive = kStoredCount},
      // A relative HOME is ignored, as a relative XDG_DATA_HOME is: the home folder is the
      // password database's, for the program and for the interpreter it runs in its
      // scratch folder alike.  One drive C: the stored count is read, probed and hidden
      // again there, and nothing is made in the current folder.
      {.name = "RelativeHome",
       .arrange = StoredCountInThePasswdHome,
       .home = ".",
       .passwd = PasswdHome,
       .steps = {{kMenuPrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, kMenuHead},
       .not_shown = {kWizard},
       .drive = kStoredCount},
      // No home folder at all: drive C cannot be found, and nothing is written under "/".
      {.name = "NoHomeFolder",
       .unprivileged = true,
       .no_home = true,
       .passwd =
           [](const Sandbox& s, uid_t uid) {
             return "other:x:" + std::to_string(uid + 1) + ":0::" + s.root + ":/bin/sh\n";
           },
       .exit_status = host::kPathNotFound,
       .stopped_in = {"main", "START", "CORECOUNT"},
       .shown = {kTitleSet, kBannerMaker},
       .not_shown = {kWizard}},

      // --- a console and an output that take nothing more, the locale, the clock -------
      // No terminal (a session of its own), and standard error, the console then, a pipe
      // whose reader is gone: the first text fails, and the program stops with 101 rather
      // than die by SIGPIPE.
      {.name = "ConsoleTakesNoMoreOutput",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .shell = "mkfifo \"$HOME/console\" && exec 4<>\"$HOME/console\" "
                "2>\"$HOME/console\" 4<&- && exec setsid -w \"$@\"",
       .exit_status = host::kDiskWriteError,
       .stopped_in = {"main", "START", "STARTSCREEN"},
       .not_shown = {kBannerTop},
       .drive = kStoredCount},
      // The help and the version that cannot be written end with 1, as a failed write of
      // any command-line tool does.
      {.name = "HelpIntoAFullOutput",
       .shell = "exec \"$@\" --help >/dev/full",
       .exit_status = 1,
       .not_shown = {kBannerTop},
       .drive = Listing{}},
      {.name = "VersionIntoAFullOutput",
       .shell = "exec \"$@\" --version >/dev/full",
       .exit_status = 1,
       .not_shown = {kBannerTop},
       .drive = Listing{}},
      // A GB locale (its codeset GB18030) gets the program's GBK bytes unchanged.
      {.name = "GB18030Codeset",
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .preload = QUORVEL_GB_CODESET_SHIM,
       .steps = {{Gbk(kMenuPrompt), std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "START", "MENU"},
       .shown = {kTitleSet, Gbk(kBannerMaker), Gbk(kMenuHead)},
       .not_shown = {kBannerMaker, kMenuHead},
       .drive = kStoredCount},
      // The time of day jumps an hour ahead at every reading, while the steady clock
      // tells the runs' own short time: that is what counts, not the hour.
      {.name = "TimeOfDayJumpsDuringTheRuns",
       .quick = true,
       .arrange = [](Sandbox& s) { s.StoredCount(); },
       .preload = QUORVEL_JUMPING_CLOCK_SHIM,
       .steps = {{kMenuPrompt, "1\r"}, {kSavePrompt, std::string(kEndOfInput)}},
       .exit_status = host::kInputEnded,
       .stopped_in = {"main", "TEST", "CLASS"},
       .shown = {"您的CPU平均用时为：  0.0"},
       .drive = kStoredCount},
  };
}

void PlaceInterpreter(const Row& row, const Sandbox& s) {
  const std::string built = testing_support::BinaryDir();
  fs::copy_file(built + (row.quick ? "/quorvel-quick" : "/quorvel"), s.bin + "/quorvel");
  if (row.interpreter == Interpreter::kMissing) return;
  if (row.interpreter == Interpreter::kReal) {
    fs::copy_file(built + "/quorvel-cmd", s.bin + "/quorvel-cmd");
    return;
  }
  // A stand-in that hands every command but systeminfo to the real interpreter.
  fs::copy_file(built + "/quorvel-cmd", s.bin + "/quorvel-cmd.real");
  const std::string report = row.interpreter == Interpreter::kBigReport
                                 ? "exec cat \"${0%/*}/report.txt\" >test.txt"
                                 : "exit 0";
  testing_support::WriteBytes(s.bin + "/quorvel-cmd",
                              "#!/bin/sh\n"
                              "case \"$2\" in systeminfo*) " +
                                  report +
                                  " ;; esac\n"
                                  "exec \"${0%/*}/quorvel-cmd.real\" \"$@\"\n");
  fs::permissions(s.bin + "/quorvel-cmd", fs::perms(0755));
  if (row.interpreter == Interpreter::kBigReport) {
    testing_support::WriteBytes(s.bin + "/report.txt", BigReport());
  }
}

// The terminal's text as the program wrote it: the terminal's own CR before each line
// end taken out again.
std::string AsWritten(std::string text) {
  for (std::size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The nss_wrapper library; empty when it is not installed.  In a multiarch folder it is
// named through the loader's $LIB, so that under emulation the machine's own programs on
// the way (env, setpriv) load their own machine's library, and quorvel the one of its own.
std::string NssWrapper() {
  if (access("/usr/lib/" QUORVEL_LIBRARY_ARCHITECTURE "/libnss_wrapper.so", R_OK) == 0) {
    return "/usr/$LIB/libnss_wrapper.so";
  }
  for (const char* path : {"/usr/lib64/libnss_wrapper.so", "/usr/lib/libnss_wrapper.so"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return "";
}

// Whether this test may give a program a /proc of its own: a mount namespace (unshare,
// which a container may forbid) in which `mount` mounts an empty file system there.
bool CanHideProc() {
  static const bool can = std::system(
                              "/usr/bin/unshare --mount -- /bin/sh -c "
                              "'mount -t tmpfs tmpfs /proc' >/dev/null 2>&1") == 0;
  return can;
}

class Faults : public testing::TestWithParam<Row> {};

TEST_P(Faults, LeaveWhatTheRowStates) {
  const Row& row = GetParam();
  const bool root = geteuid() == 0;
  if ((row.needs_root || row.hide_proc) && !root) {
    GTEST_SKIP() << testing_support::Lacking("root to arrange this row");
  }
  if (row.hide_proc && !CanHideProc()) {
    GTEST_SKIP() << testing_support::Lacking(
        "a mount namespace (unshare --mount) and the mount program (package mount)");
  }

  Sandbox s;
  ASSERT_NO_FATAL_FAILURE(row.arrange(s));
  PlaceInterpreter(row, s);

  testing_support::PtyOptions options{
      .program = s.bin + "/quorvel",
      .env = {"HOME=" + s.root, "XDG_DATA_HOME=" + s.xdg, "XDG_RUNTIME_DIR=", "TMPDIR=" + s.tmp,
              "LC_ALL=C.UTF-8"},
      .cwd = s.cwd,
      .close_stdin = row.close_stdin,
      .nonblocking_stdin = row.nonblocking_stdin};
  // The command line, built from the inside out: each setting puts its program in front.
  std::vector<std::string> command{options.program};
  const auto run_through = [&command](std::vector<std::string> front) {
    front.insert(front.end(), command.begin(), command.end());
    command = std::move(front);
  };
  if (!row.stdin_command.empty()) {
    run_through({"/bin/sh", "-c", row.stdin_command + " | exec \"$@\"", "sh"});
  }
  if (!row.shell.empty()) run_through({"/bin/sh", "-c", row.shell, "sh"});
  if (row.no_home) run_through({"/usr/bin/env", "-u", "HOME", "-u", "XDG_DATA_HOME"});
  if (!row.home.empty()) run_through({"/usr/bin/env", "-u", "XDG_DATA_HOME", "HOME=" + row.home});
  if (row.file_size_limit != 0) {
    run_through({"/usr/bin/prlimit", "--fsize=" + std::to_string(row.file_size_limit), "--"});
  }
  std::optional<testing_support::Unprivileged> nobody;
  if (row.unprivileged && root) {
    // Permission bits stop nothing for root: this row runs as nobody.
    nobody = testing_support::FindUnprivileged();
    ASSERT_TRUE(nobody.has_value()) << "no user \"nobody\" to drop privileges to";
    ASSERT_EQ(access("/usr/bin/setpriv", X_OK), 0) << "setpriv (util-linux) is needed";
  }
  if (row.passwd) {
    const std::string library = NssWrapper();
    if (library.empty()) GTEST_SKIP() << testing_support::Lacking("nss_wrapper (libnss-wrapper)");
    const uid_t uid = nobody ? nobody->uid : getuid();
    const gid_t gid = nobody ? nobody->gid : getgid();
    testing_support::WriteBytes(s.root + "/passwd", row.passwd(s, uid));
    testing_support::WriteBytes(s.root + "/group", "users:x:" + std::to_string(gid) + ":\n");
    options.env.push_back("LD_PRELOAD=" + library);
    options.env.push_back("NSS_WRAPPER_PASSWD=" + s.root + "/passwd");
    options.env.push_back("NSS_WRAPPER_GROUP=" + s.root + "/group");
    // A sanitizer build wants its runtime first among the libraries.
    options.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  }
  if (!row.preload.empty()) {
    options.env.push_back("LD_PRELOAD=" + row.preload);
    options.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  }
  if (nobody) {
    ASSERT_NO_FATAL_FAILURE(testing_support::HandOver(s.root, *nobody, s.keep_owner));
    command = testing_support::RunAs(*nobody, std::move(command));
  }
  if (row.hide_proc) {
    run_through({"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c",
                 "mount -t tmpfs tmpfs /proc && exec \"$@\"", "sh"});
  }
  options.program = command.front();
  options.args.assign(command.begin() + 1, command.end());

  PtyProcess p(options);
  for (const Step& step : row.steps) {
    ASSERT_TRUE(p.WaitFor(step.text, step.timeout))
        << "waiting for \"" << step.text << "\"; terminal:\n"
        << p.terminal();
    if (step.before_keys) step.before_keys(s);
    p.Type(step.keys);
  }
  const int status = p.Wait(60s);
  const std::string terminal = AsWritten(p.terminal());

  EXPECT_EQ(status, row.exit_status) << terminal;
  EXPECT_EQ(p.standard_output(),
            row.stopped_in.empty() ? "" : StopReport(row.exit_status, row.stopped_in));
  std::size_t from = 0;
  for (const std::string& text : row.shown) {
    const auto at = terminal.find(text, from);
    EXPECT_NE(at, std::string::npos) << "not shown: " << text << "\nterminal:\n" << terminal;
    if (at != std::string::npos) from = at + text.size();
  }
  for (const std::string& text : row.not_shown) {
    EXPECT_EQ(terminal.find(text), std::string::npos) << "shown: " << text << "\nterminal:\n"
                                                      << terminal;
  }
  EXPECT_EQ(ListFolder(s.cwd), row.cwd);
  EXPECT_EQ(ListFolder(s.drive), row.drive);
  EXPECT_EQ(ListFolder(s.tmp), Listing{});
  // The scratch folder is gone, and so is its place beside drive C.
  EXPECT_FALSE(fs::exists(fs::path(s.drive).parent_path() / "scratch"));
}

INSTANTIATE_TEST_SUITE_P(Rows, Faults, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
