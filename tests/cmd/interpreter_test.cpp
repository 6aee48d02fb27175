// quorvel-cmd's commands, run in-process: files on disk in a fresh folder (drive C
// inside it), the console in memory.
#include "cmd/interpreter.h"
#include "host/codes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/file.h"
#include "host/posix/attributes.h"
#include "support/fake_host.h"
#include "support/version.h"
#include "support/work_dir.h"

namespace {

using quorvel::cmd::Interpreter;
using testing_support::Gbk;
using testing_support::HostScope;
using testing_support::WorkDir;

class InterpreterTest : public testing::Test {
 protected:
  void SetUp() override { drive_c_ = dir_.DrivePath(""); }

  // Returns the command's status: 0 on success, 1 or host::kCommandNotFound on the failures
  // checked below.
  int Run(std::string_view line) { return interpreter_.RunLine(Gbk(line)); }
  std::string DriveC(const std::string& name) { return (drive_c_ / name).string(); }
  // Binary mode keeps CR LF exactly as written. A file that cannot be opened gives an empty
  // string, the same as an empty file.
  std::string Bytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
      fclose(f);
    }
    return bytes;
  }
  // Raw bytes in binary mode; if the file cannot be opened, nothing is written and no error is
  // raised.
  void PutDriveC(const std::string& name, const std::string& bytes) {
    if (FILE* f = fopen(DriveC(name).c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
  }
  // All console text goes into this string, so tests clear it before each step they check.
  std::string& Console() { return scope_.host.output; }

  // Declared first, so the folder is built before, and destroyed after, the host scope and
  // interpreter that work in it.
  WorkDir dir_;
  HostScope scope_;
  std::filesystem::path drive_c_;
  Interpreter interpreter_;
};

TEST_F(InterpreterTest, EchoAppendsTheTextBeforeTheRedirection) {
  struct Case {
    bool exists;
    std::string before;
    unsigned attributes;
    std::string after;
  };
  const Case cases[] = {
      {false, "", 0, "@ \r\n"},           // a missing file is created
      {true, "4\r\n", 0, "4\r\n@ \r\n"},  // what was there stays first
      {true, "", 0, "@ \r\n"},            // an empty file
      {true, "4\r\n", posix::kHidden | posix::kSystem, "4\r\n@ \r\n"},  // appending is allowed
  };
  // Each case starts from a removed file and its own content and attributes, and the attributes
  // are cleared afterwards, so the hidden and system case leaves a plain file for what follows.
  for (const Case& c : cases) {
    std::filesystem::remove(DriveC("cputest.dat"));
    if (c.exists) {
      PutDriveC("cputest.dat", c.before);
      ASSERT_EQ(posix::SetAttributes(DriveC("cputest.dat"), c.attributes), 0);
    }
    // The appended text is "@ " with its trailing blank, then CR LF, because the parser keeps
    // everything before the >>.
    EXPECT_EQ(Run("echo @ >>c:\\cputest.dat"), 0);
    EXPECT_EQ(Bytes(DriveC("cputest.dat")), c.after) << c.before;
    ASSERT_EQ(posix::SetAttributes(DriveC("cputest.dat"), 0), 0);
  }
  EXPECT_EQ(Console(), "");
}

TEST_F(InterpreterTest, EchoTruncatesButNotAHiddenOrSystemFile) {
  dir_.Put("out.txt", "old old old");
  EXPECT_EQ(Run("echo new >out.txt"), 0);
  EXPECT_EQ(dir_.Read("out.txt"), "new \r\n");

  // Each bit is set on its own; a truncating redirection is refused with status 1 and the
  // access-denied message, and the earlier content stays.
  for (unsigned bits : {posix::kHidden, posix::kSystem}) {
    ASSERT_EQ(posix::SetAttributes("out.txt", bits), 0);
    Console().clear();
    EXPECT_EQ(Run("echo newer>out.txt"), 1);
    EXPECT_EQ(Console(), Gbk("拒绝访问。\r\n"));
    EXPECT_EQ(dir_.Read("out.txt"), "new \r\n");
  }
}

// Text after echo is printed as it stands, inner blanks included; "echo." prints an empty line; a
// bare echo reports on; "echo off" prints nothing and switches echo off, so the later "echo " with
// only a blank reports off.
TEST_F(InterpreterTest, EchoOnTheConsoleAndItsState) {
  Run("echo hello  world");
  Run("echo.");
  Run("echo");
  Run("echo off");
  Run("echo ");
  Run("echo 你好");
  EXPECT_EQ(Console(),
            Gbk("hello  world\r\n\r\nECHO 处于打开状态。\r\nECHO 处于关闭状态。\r\n你好\r\n"));
}

// The host writes it (as a terminal's escape sequence, without control bytes: see
// interpreter_process_test).
TEST_F(InterpreterTest, TitleSetsTheWindowTitle) {
  const std::string title = "Quorvel -- 版本：v" + std::string(testing_support::kVersion);
  EXPECT_EQ(Run("title " + title), 0);
  // In process, the host records the title as a <TITLE:…> marker.
  EXPECT_EQ(Console(), "<TITLE:" + Gbk(title) + ">");
}

TEST_F(InterpreterTest, DelRemovesFilesAndReportsAMissingOne) {
  dir_.Put("set.bat", "x");
  EXPECT_EQ(Run("del /q set.bat"), 0);
  EXPECT_FALSE(std::filesystem::exists("set.bat"));
  EXPECT_EQ(Console(), "");

  // The missing file is reported and the next one is removed all the same.
  dir_.Put("test.txt", "x");
  // Status 1 when any named file is missing, yet the other names are still removed; the missing
  // one is reported by its full path.
  EXPECT_EQ(Run("del /q missing.txt test.txt"), 1);
  EXPECT_FALSE(std::filesystem::exists("test.txt"));
  EXPECT_EQ(Console(), Gbk("找不到 ") + (dir_.path() / "missing.txt").string() + "\r\n");

  // A hidden file is passed over, as if it were not there.
  PutDriveC("cputest.dat", "4\r\n");
  ASSERT_EQ(posix::SetAttributes(DriveC("cputest.dat"), posix::kHidden), 0);
  Console().clear();
  EXPECT_EQ(Run("del /q c:\\cputest.dat"), 1);
  EXPECT_TRUE(std::filesystem::exists(DriveC("cputest.dat")));
  EXPECT_EQ(Console(), Gbk("找不到 ") + DriveC("cputest.dat") + "\r\n");
}

// A read-only file takes no appended line and is not deleted without /f, whoever runs
// the command.
TEST_F(InterpreterTest, AReadOnlyFileIsNeitherAppendedToNorDeleted) {
  dir_.Put("test.txt", "mine\r\n");
  // Mode 0444 removes the write bits for owner, group and others.
  std::filesystem::permissions("test.txt", std::filesystem::perms(0444));

  EXPECT_EQ(Run("echo @ >>test.txt"), 1);
  EXPECT_EQ(Console(), Gbk("拒绝访问。\r\n"));
  Console().clear();
  EXPECT_EQ(Run("del /q test.txt"), 1);
  // del names the file before the access-denied message, where echo gives the message alone.
  EXPECT_EQ(Console(), (dir_.path() / "test.txt").string() + "\r\n" + Gbk("拒绝访问。\r\n"));
  EXPECT_EQ(dir_.Read("test.txt"), "mine\r\n");

  // /f removes it, wherever it stands.
  EXPECT_EQ(Run("del test.txt /f"), 0);
  EXPECT_FALSE(std::filesystem::exists("test.txt"));
}

TEST_F(InterpreterTest, AttribSetsClearsAndListsBothFlagsInOneCall) {
  PutDriveC("cputest.dat", "4\r\n");
  const std::string path = DriveC("cputest.dat");
  struct Case {
    const char* line;
    const char* listing;  // the letters in their columns
  };
  // In the listing A stands in column 1, S in column 4 and H in column 5, padded to eleven columns
  // before the full path; the file written by PutDriveC always shows A.
  const Case cases[] = {
      {"attrib +s +h  c:\\cputest.dat", "A  SH      "},
      {"attrib -s -h c:\\cputest.dat", "A          "},
      {"attrib +H c:\\cputest.dat", "A   H      "},
      {"attrib -h +s C:\\cputest.dat", "A  S       "},
      {"attrib +h -h +s c:\\cputest.dat", "A  S       "},  // the later flag wins
  };
  // Setting and clearing print nothing; the result is read back with a separate listing call.
  for (const Case& c : cases) {
    Console().clear();
    EXPECT_EQ(Run(c.line), 0) << c.line;
    EXPECT_EQ(Console(), "") << c.line;
    EXPECT_EQ(Run("attrib c:\\cputest.dat"), 0);
    EXPECT_EQ(Console(), std::string(c.listing) + path + "\r\n") << c.line;
  }
}

// host::File::Create is refused with kAccessDenied while the file is system and hidden, and
// succeeds once both flags are cleared.
TEST_F(InterpreterTest, AttributesDecideWhetherAFileMayBeRewritten) {
  PutDriveC("cputest.dat", "4\r\n");
  host::File file;
  Run("attrib +s +h  c:\\cputest.dat");
  EXPECT_EQ(host::File::Create("c:\\cputest.dat", file), host::kAccessDenied);
  Run("attrib -s -h c:\\cputest.dat");
  EXPECT_EQ(host::File::Create("c:\\cputest.dat", file), 0);
}

TEST_F(InterpreterTest, AttribComplaints) {
  EXPECT_EQ(Run("attrib +s c:\\nothing.dat"), 1);
  EXPECT_EQ(Console(), Gbk("找不到文件 - ") + DriveC("nothing.dat") + "\r\n");
  Console().clear();
  // The file is missing in this line too, yet the bad flag is what gets reported, so the flags are
  // checked before the file is looked up.
  EXPECT_EQ(Run("attrib +x c:\\nothing.dat"), 1);
  EXPECT_EQ(Console(), Gbk("参数格式不正确 - +x\r\n"));
}

// a.txt is listed before b.txt although b.txt was made first, and the subfolder is left out.
TEST_F(InterpreterTest, AttribWithoutAFileListsTheFolder) {
  dir_.Put("b.txt", "");
  dir_.Put("a.txt", "");
  std::filesystem::create_directory("folder");
  Run("attrib +h a.txt");
  Run("attrib");
  const std::string here = dir_.path().string();
  EXPECT_EQ(Console(), "A   H      " + here + "/a.txt\r\nA          " + here + "/b.txt\r\n");
}

TEST_F(InterpreterTest, ARedirectionThatCannotBeOpenedRunsNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each failed redirection is reported, returns 1 and runs nothing: an empty target gives the
  // syntax message, a missing folder the path message, and a folder as target access denied.
  const Case cases[] = {
      {"echo x >", "命令语法不正确。\r\n"},
      {"echo x >no\\such\\folder.txt", "系统找不到指定的路径。\r\n"},
      {"echo x >>.", "拒绝访问。\r\n"},
  };
  for (const Case& c : cases) {
    Console().clear();
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Console(), Gbk(c.message)) << c.line;
  }
}

TEST_F(InterpreterTest, AnUnknownCommand) {
  EXPECT_EQ(Run("frobnicate --all"), host::kCommandNotFound);
  // The message quotes the command name alone, without its arguments.
  EXPECT_EQ(Console(),
            Gbk("'frobnicate' 不是内部或外部命令，也不是可运行的程序\r\n或批处理文件。\r\n"));
}

// Each command answers to its names, in any case, and to nothing else.
TEST_F(InterpreterTest, CommandsAnswerToTheirNamesInAnyCase) {
  struct Case {
    const char* line;
    int status;
    bool removed;  // the file a.txt
  };
  // del and erase name the same command; CALL before a built-in runs it, so a.txt goes; a name
  // with extra letters is unknown and leaves a.txt in place.
  const Case cases[] = {
      {"del /q a.txt", 0, true},
      {"DEL /q a.txt", 0, true},
      {"erase /q a.txt", 0, true},
      {"Erase /q a.txt", 0, true},
      {"dele /q a.txt", host::kCommandNotFound, false},
      {"erases /q a.txt", host::kCommandNotFound, false},
      {"ECHO x", 0, false},
      {"Title x", 0, false},
      {"ATTRIB a.txt", 0, false},
      {"CALL del /q a.txt", 0, true},
      {"calls del /q a.txt", host::kCommandNotFound, false},
  };
  for (const Case& c : cases) {
    // a.txt is put back before each line, so every case starts with it present.
    dir_.Put("a.txt", "x");
    EXPECT_EQ(Run(c.line), c.status) << c.line;
    EXPECT_EQ(std::filesystem::exists("a.txt"), !c.removed) << c.line;
  }
}

TEST_F(InterpreterTest, CallRunsABatchFileQuietlyAfterEchoOff) {
  // @echo off hides itself and switches echo off, so neither later line is echoed; only the title
  // marker reaches the console.
  dir_.Put("set.bat", Gbk("@echo off\r\ntitle 标题\r\necho @ >>c:\\cputest.dat\r\n"));
  EXPECT_EQ(Run("call set.bat"), 0);
  EXPECT_EQ(Console(), "<TITLE:" + Gbk("标题") + ">");
  EXPECT_EQ(Bytes(DriveC("cputest.dat")), "@ \r\n");
  EXPECT_FALSE(interpreter_.echo);  // echo off outlasts the batch file
}

TEST_F(InterpreterTest, CallEchoesLinesWhileEchoIsOn) {
  // LF, lone CR and CR LF all end a line here. Each echoed line follows an empty line and the
  // folder prompt, except "@echo two", which its @ hides, and ":label", which is neither shown nor
  // run.
  dir_.Put("x.bat", "echo one\n@echo two\r:label\r\necho three\r\n");
  Run("call x.bat");
  const std::string prompt = "\r\n" + dir_.path().string() + ">";
  EXPECT_EQ(Console(), prompt + "echo one\r\none\r\ntwo\r\n" + prompt + "echo three\r\nthree\r\n");
}

TEST_F(InterpreterTest, CallOfAMissingBatchIsAnUnknownCommand) {
  EXPECT_EQ(Run("call missing.bat"), host::kCommandNotFound);
  EXPECT_EQ(Console(),
            Gbk("'missing.bat' 不是内部或外部命令，也不是可运行的程序\r\n或批处理文件。\r\n"));
}

// A batch that calls itself ends with status 1 and the recursion message instead of looping.
TEST_F(InterpreterTest, ABatchFileCallingItselfStops) {
  dir_.Put("loop.bat", "@call loop.bat\r\n");
  EXPECT_EQ(Run("call loop.bat"), 1);
  EXPECT_EQ(Console(), Gbk("批处理递归超过了堆栈限制。\r\n"));
}

// Only the report's shape is checked, since its values come from this machine. lines[15] holds the
// processor label padded to 18 columns, so the count n starts after that padding and the words
// before it. The report then has 28 + n lines, with total memory at index 24 + n − 1.
TEST_F(InterpreterTest, SysteminfoIntoAFile) {
  EXPECT_EQ(Run("systeminfo >test.txt"), 0);
  EXPECT_EQ(Console(), "");
  const std::string report = dir_.Read("test.txt");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    lines.push_back(report.substr(at, end - at));
  }
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[0], "");
  const std::string label = Gbk("处理器:");
  ASSERT_EQ(lines[15].substr(0, label.size()), label);
  const std::string count_text = lines[15].substr(18 + Gbk("安装了 ").size());
  const std::size_t n = std::stoul(count_text);
  EXPECT_GE(n, 1u);
  EXPECT_EQ(lines.size(), 28 + n);
  EXPECT_EQ(lines[24 + n - 1].substr(0, Gbk("物理内存总量:").size()), Gbk("物理内存总量:"));
}

// Main skips the words before /C, matched in any case, and joins the rest with single blanks into
// one line. Without /c it prints the usage and returns 1.
TEST_F(InterpreterTest, MainJoinsTheWordsAfterSlashC) {
  const std::vector<std::string_view> args{"/q", "/C", "echo", "a", "b"};
  EXPECT_EQ(quorvel::cmd::Main(args), 0);
  EXPECT_EQ(Console(), "a b\r\n");

  Console().clear();
  const std::vector<std::string_view> none{"echo", "a"};
  EXPECT_EQ(quorvel::cmd::Main(none), 1);
  EXPECT_EQ(Console(), Gbk("用法: quorvel-cmd /c 命令行\r\n"));
}

}  // namespace
