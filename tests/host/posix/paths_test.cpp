#include "host/posix/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/work_dir.h"

namespace {

// Program names (GBK) and the host paths they name (UTF-8).
GTEST_TEST(HostPath, NamesInTheCurrentFolderAndOnDriveC) {
  testing_support::WorkDir dir;
  const std::string drive = posix::DriveCFolder();
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"test.txt", "test.txt"},
      {"dir\\x.txt", "dir/x.txt"},
      {"c:\\cputest.dat", drive + "/cputest.dat"},
      {"C:\\cputest.bat", drive + "/cputest.bat"},
      {"\x20\x43\x50\x55\xd4\xcb\xcb\xe3.txt", " CPU运算.txt"},
      // A GBK character whose second byte is a backslash's stays one character.
      {"\x81\x5c.txt", "乗.txt"},
      {"c:\\\x82\x5c.dat", drive + "/俓.dat"},
      {"dir\\\x81\x5c\\\x82\x5c", "dir/乗/俓"},
  };
  for (const auto& c : cases) {
    std::string path;
    ASSERT_EQ(posix::HostPath(c.name, path), 0) << c.path;
    EXPECT_EQ(path, c.path);
  }
}

}  // namespace
