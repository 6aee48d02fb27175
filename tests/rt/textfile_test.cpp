/*
 * Tests rt::TextIn and rt::TextOut against real files in the test temp folder. The fixture gives
 * each test its own path and installs a fake host, so error stops arrive as
 * testing_support::Stopped exceptions carrying the stop code. The reading tests check line ends,
 * the Ctrl-Z end of text and the line-length cap. The writing test checks truncation and CR LF
 * line ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/codes.h"
#include "rt/textfile.h"
#include "support/fake_host.h"
#include "support/work_dir.h"

namespace {

using testing_support::HostScope;
using testing_support::Stopped;

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // One file per test: ctest runs the tests of this fixture side by side.
    path_ = testing::TempDir() + "textfile_test_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // A file left by an earlier interrupted run is removed first, so no test starts with stale
    // contents.
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Get() { return testing_support::ReadBytes(path_); }
  std::string path_;
  HostScope scope_;
};

TEST_F(TextFileTest, LinesEndAtCrLfLfOrCrAndStopAtCtrlZ) {
  Put(
      std::string("one\r\ntwo\nthree\rfour\r\n\r\nsix\x1A"
                  "hidden\r\n"));
  rt::TextIn in(path_);
  // Tracing the bytes: "four\r\n" then "\r\n" gives the empty fifth line, and the byte 0x1A ends
  // the text after "six". Every read past it gives "" and kEndOfText, so "hidden" is never seen.
  for (const char* want : {"one", "two", "three", "four", "", "six", "", ""}) {
    EXPECT_EQ(in.ReadLine(), want);
  }
  EXPECT_EQ(in.ReadChar(), rt::kEndOfText);
  in.Close();
}

TEST_F(TextFileTest, LongLinesKeep255BytesAndSkipTheRest) {
  // Of the 300 'b' bytes, 255 are kept and the other 45 are skipped up to the CR LF, so the next
  // read starts at "c".
  Put(std::string(255, 'a') + "\r\n" + std::string(300, 'b') + "\r\nc");
  rt::TextIn in(path_);
  EXPECT_EQ(in.ReadLine(), std::string(255, 'a'));
  EXPECT_EQ(in.ReadLine(), std::string(255, 'b'));
  EXPECT_EQ(in.ReadLine(), "c");  // the last line needs no line end
  EXPECT_EQ(in.ReadLine(), "");
}

TEST_F(TextFileTest, ReadCharGivesBytesThenCtrlZ) {
  Put("7abc\r\n");
  rt::TextIn in(path_);
  EXPECT_EQ(in.ReadChar(), '7');
  in.SkipLine();
  EXPECT_EQ(in.ReadChar(), rt::kEndOfText);
}

TEST_F(TextFileTest, CreateTruncatesAndEndsLinesWithCrLf) {
  Put("old contents that are longer");
  rt::TextOut out(path_);
  out.Write("a");
  out.WriteUnsigned(65535);
  out.WriteReal(rt::Ext::FromDouble(2.5), 3);
  out.WriteLn();
  out.WriteLn("z");
  out.Close();
  // The expected text is "a", "65535" and 2.5 with 3 decimals ("2.500"), then CR LF. No trace of
  // the longer old contents is left, which shows the file was truncated.
  EXPECT_EQ(Get(), "a655352.500\r\nz\r\n");
}

TEST_F(TextFileTest, MissingFileAndFolderStopWithTheirNumbers) {
  struct Case {
    std::string name;
    int code;
  };
  // The backslash puts a folder ".absent" in the second name that does not exist. So the second
  // name expects code 3, not the 2 of a plain missing file.
  for (const auto& c : {Case{path_ + ".absent", 2}, Case{path_ + ".absent\\x.txt", 3}}) {
    try {
      rt::TextIn in(c.name);
      ADD_FAILURE() << c.name;
    } catch (const Stopped& s) {
      EXPECT_EQ(s.code, c.code) << c.name;
    }
  }
  try {
    // TempDir() names an existing folder, so creating a text file there must stop with
    // host::kAccessDenied.
    rt::TextOut out(testing::TempDir());  // a folder where a file should be
    ADD_FAILURE();
  } catch (const Stopped& s) {
    EXPECT_EQ(s.code, host::kAccessDenied);
  }
}

}  // namespace
