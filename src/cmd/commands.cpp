/*
 * Carries out the built-in commands on a POSIX host, taking Windows-style arguments in GBK and
 * answering with Windows-style messages. Words come from SplitWords, and each file name is mapped
 * to a host path by posix::HostPath. Failures become Windows error numbers, which ComplainAbout
 * turns into one of three complaints. Output written to the caller's Output ends its lines with CR
 * LF. Del and Attrib return 1 after any complaint, Echo and SystemInfo return 0, and Unknown
 * returns the host's command-not-found code.
 */
#include "cmd/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cmd/host_facts.h"
#include "cmd/report.h"
#include "host/codes.h"
#include "host/encoding.h"
#include "host/host.h"
#include "host/posix/attributes.h"
#include "host/posix/paths.h"
#include "quorvel_texts.h"
#include "rt/runerror.h"

namespace quorvel::cmd {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The host path of a file as a person reads it: absolute, in GBK.
std::string FullPath(const std::string& host_path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(host_path, ec);
  // When no absolute path can be formed, the given path is shown as it is, still normalised and
  // converted to GBK.
  if (ec) p = host_path;
  return host::Utf8ToGbk(p.lexically_normal().string());
}

// The complaint for a Windows error number on `host_path`.
void ComplainAbout(int error, std::string_view missing, const std::string& host_path) {
  // Only a missing file names its path; a missing folder and every other error give fixed messages
  // without a path.
  if (error == host::kFileNotFound) {
    Complain(missing, FullPath(host_path));
  } else if (error == host::kPathNotFound) {
    Complain(txt::CMD_PATH_MISSING);
  } else {
    Complain(txt::CMD_ACCESS_DENIED);
  }
}

bool IsSwitch(std::string_view word) {
  return !word.empty() && word[0] == '/';
}

// "A  SH     /home/u/.local/share/quorvel/drive_c/cputest.dat": the letters in their
// columns, blanks where a bit is unset, then the full path.
std::string Listing(unsigned bits, const std::string& host_path) {
  // Columns 0, 3, 4 and 5 hold A, S, H and R; an unset bit leaves its column blank.
  std::string line = "           ";
  if ((bits & posix::kArchive) != 0) line[0] = 'A';
  if ((bits & posix::kSystem) != 0) line[3] = 'S';
  if ((bits & posix::kHidden) != 0) line[4] = 'H';
  if ((bits & posix::kReadOnly) != 0) line[5] = 'R';
  return line + FullPath(host_path) + std::string(kLineEnd);
}

// The regular files of the current folder, by name.
std::vector<std::string> FilesHere() {
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable folder sets ec and yields no entries, so the list is then empty; names stay in
  // host bytes and are sorted bytewise.
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int Echo(Output& out, bool& echo, char separator, std::string_view text) {
  // Trimming serves only the on/off and bare-echo tests; the text that is written keeps its
  // blanks.
  std::string_view word = text;
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  // After a separator such as '.', the text is written as it is, even when it is empty or reads
  // "on".
  if (!EchoSeparator(separator)) {
    if (word.empty()) {
      out.Write(std::string(echo ? txt::CMD_ECHO_ON : txt::CMD_ECHO_OFF) + std::string(kLineEnd));
      return 0;
    }
    // Matched in any case after trimming, so "echo  OFF " turns echoing off and writes nothing.
    if (SameName(word, "on") || SameName(word, "off")) {
      echo = SameName(word, "on");
      return 0;
    }
  }
  out.Write(std::string(text) + std::string(kLineEnd));
  return 0;
}

int Title(std::string_view text) {
  // A nonzero error from the host is passed to rt::RunError instead of being returned as a status.
  if (const int err = host::Current().SetTitle(text); err != 0) rt::RunError(err);
  return 0;
}

int Del(std::string_view text) {
  // Switches count wherever they stand.
  const std::vector<std::string> words = SplitWords(text);
  // Every switch is checked before anything is deleted, so "del a /x" removes nothing; /q is
  // accepted and changes nothing here.
  bool force = false;
  for (const std::string& word : words) {
    if (!IsSwitch(word)) continue;
    if (SameName(word, "/f")) {
      force = true;
    } else if (!SameName(word, "/q")) {
      Complain(txt::CMD_BAD_SWITCH, word);
      return 1;
    }
  }

  int status = 0;
  bool any = false;
  for (const std::string& word : words) {
    // Empty words, as from a bare pair of quotes, are skipped and do not count as files.
    if (word.empty() || IsSwitch(word)) continue;
    any = true;
    std::string path;
    // When HostPath gives no path, the complaint shows the word converted from GBK instead.
    if (const int err = posix::HostPath(word, path); err != 0) {
      ComplainAbout(err, txt::CMD_DEL_MISSING, path.empty() ? host::GbkToUtf8(word) : path);
      status = 1;
      continue;
    }
    struct stat st;
    // lstat does not follow a symbolic link, so a link is judged, and later unlinked, as itself.
    if (lstat(path.c_str(), &st) != 0) {
      ComplainAbout(posix::WindowsError(errno, path), txt::CMD_DEL_MISSING, path);
      status = 1;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {  // del would empty a folder; this one only removes files
      Complain(txt::CMD_ACCESS_DENIED);
      status = 1;
      continue;
    }
    // As on Windows, del passes over hidden and system files as if they were not there.
    if ((posix::GetAttributes(path) & (posix::kHidden | posix::kSystem)) != 0) {
      Complain(txt::CMD_DEL_MISSING, FullPath(path));
      status = 1;
      continue;
    }
    // A read-only file (one that attrib lists with R) goes only with /f.
    if (!force && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
      Complain(FullPath(path));
      Complain(txt::CMD_ACCESS_DENIED);
      status = 1;
      continue;
    }
    if (unlink(path.c_str()) != 0) {
      ComplainAbout(posix::WindowsError(errno, path), txt::CMD_DEL_MISSING, path);
      status = 1;
    }
  }
  // Only switches, or no words at all, give this single complaint and status 1.
  if (!any) {
    Complain(txt::CMD_NO_FILE);
    return 1;
  }
  return status;
}

int Attrib(Output& out, std::string_view text) {
  unsigned set = 0, clear = 0;
  std::vector<std::string> files;
  for (const std::string& word : SplitWords(text)) {
    if (word.empty()) continue;
    if (word.size() == 2 && (word[0] == '+' || word[0] == '-')) {
      unsigned bit = 0;
      if (word[1] == 's' || word[1] == 'S') bit = posix::kSystem;
      if (word[1] == 'h' || word[1] == 'H') bit = posix::kHidden;
      // set and clear never share a bit: a later flag for the same bit moves it across, so "+h -h"
      // ends with the hidden bit cleared.
      if (bit != 0) {
        (word[0] == '+' ? set : clear) |= bit;
        (word[0] == '+' ? clear : set) &= ~bit;
        continue;
      }
    }
    // A '+' or '-' word that is not one of the four flags (such as "+r") and any '/' switch stop
    // the command before any file is touched.
    if (word[0] == '+' || word[0] == '-' || IsSwitch(word)) {
      Complain(txt::CMD_BAD_PARAMETER, word);
      return 1;
    }
    files.push_back(word);
  }
  const bool change = (set | clear) != 0;
  if (files.empty()) {
    if (change) {
      Complain(txt::CMD_NO_FILE);
      return 1;
    }
    // Host names are converted to GBK so that HostPath can map them back like names the user
    // typed.
    for (const std::string& name : FilesHere()) files.push_back(host::Utf8ToGbk(name));
  }

  int status = 0;
  for (const std::string& name : files) {
    std::string path;
    unsigned bits = 0;
    int err = posix::HostPath(name, path);
    if (err == 0) err = posix::ListAttributes(path, bits);
    // With a flag, the new bits are the old ones with set added and clear removed, and nothing is
    // listed.
    if (err == 0 && change) {
      err = posix::SetAttributes(path, (bits | set) & ~clear);
    } else if (err == 0) {
      out.Write(Listing(bits, path));
    }
    if (err != 0) {
      ComplainAbout(err, txt::CMD_FILE_MISSING, path.empty() ? host::GbkToUtf8(name) : path);
      status = 1;
    }
  }
  return status;
}

int SystemInfo(Output& out) {
  out.Write(SystemReport(GatherHostFacts()));
  return 0;
}

int Unknown(std::string_view name) {
  std::string text(txt::CMD_QUOTE);
  text += name;
  text += txt::CMD_UNKNOWN_1;
  text += kLineEnd;
  text += txt::CMD_UNKNOWN_2;
  text += kLineEnd;
  // The message goes to the console, not to an Output, like the other complaints.
  Console().Write(text);
  return host::kCommandNotFound;
}

}  // namespace quorvel::cmd
