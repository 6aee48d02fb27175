#include "host/posix/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "host/codes.h"
#include "support/environment.h"
#include "support/work_dir.h"

namespace {

// A program name (GBK) and the host path it names (UTF-8).
struct NameCase {
  std::string name;
  std::string path;
};

void ExpectHostPaths(std::initializer_list<NameCase> cases) {
  for (const auto& c : cases) {
    std::string path;
    ASSERT_EQ(posix::HostPath(c.name, path), 0) << c.name;
    EXPECT_EQ(path, c.path) << c.name;
  }
}

GTEST_TEST(HostPath, NamesInTheCurrentFolderAndOnDriveC) {
  testing_support::WorkDir dir;
  const std::string drive = posix::DriveCFolder();
  ExpectHostPaths({
      {"test.txt", "test.txt"},
      {"dir\\x.txt", "dir/x.txt"},
      {"c:\\cputest.dat", drive + "/cputest.dat"},
      {"C:\\cputest.bat", drive + "/cputest.bat"},
      {"\x20\x43\x50\x55\xd4\xcb\xcb\xe3.txt", " CPU运算.txt"},
      // A GBK character whose second byte is a backslash's stays one character.
      {"\x81\x5c.txt", "乗.txt"},
      {"c:\\\x82\x5c.dat", drive + "/俓.dat"},
      {"dir\\\x81\x5c\\\x82\x5c", "dir/乗/俓"},
  });
}

// "." and ".." inside a drive-C name are resolved by name and never lead out of drive C;
// in any other name they are left to the file system.
GTEST_TEST(HostPath, DotsStayInsideDriveC) {
  testing_support::WorkDir dir;
  const std::string drive = posix::DriveCFolder();
  ExpectHostPaths({
      {"c:\\", drive + "/"},
      {"c:\\..", drive + "/"},
      {"c:\\..\\", drive + "/"},
      {"C:\\..\\..\\x.txt", drive + "/x.txt"},
      {"c:\\..\\..\\..\\x.txt", drive + "/x.txt"},
      {"c:\\a\\..\\..\\b", drive + "/b"},
      {"c:\\a\\b\\..\\c", drive + "/a/c"},
      {"c:\\.\\x", drive + "/x"},
      {"c:\\a\\.", drive + "/a"},
      {"c:\\a\\\\b", drive + "/a/b"},
      {"c:\\a\\", drive + "/a/"},
      {"c:\\a\\b\\\\", drive + "/a/b/"},
      {"c:\\a/../../x", drive + "/x"},  // a slash separates folders as well
      {"c:\\...", drive + "/..."},
      {"c:\\\x81\x5c\\..\\x", drive + "/x"},  // a GBK character ending in a backslash's byte
      {"..\\x.txt", "../x.txt"},
  });
}

// Sets XDG_DATA_HOME and HOME for its life, and puts them back after.
class Environment {
 public:
  Environment(std::optional<std::string> xdg, std::optional<std::string> home)
      : xdg_(testing_support::GetEnv("XDG_DATA_HOME")), home_(testing_support::GetEnv("HOME")) {
    testing_support::SetEnv("XDG_DATA_HOME", xdg);
    testing_support::SetEnv("HOME", home);
  }
  ~Environment() {
    testing_support::SetEnv("XDG_DATA_HOME", xdg_);
    testing_support::SetEnv("HOME", home_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::optional<std::string> xdg_, home_;
};

GTEST_TEST(DriveCFolder, FromTheEnvironmentAndThePasswordDatabase) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr) << "the user running the tests has no password entry";
  const std::string from_passwd = std::string(user->pw_dir) + "/.local/share/quorvel/drive_c";
  struct Case {
    std::optional<std::string> xdg, home;
    std::string folder;
  };
  const Case cases[] = {
      {"/x/data", "/h", "/x/data/quorvel/drive_c"},
      {"/x/data", std::nullopt, "/x/data/quorvel/drive_c"},
      {"x/data", "/h", "/h/.local/share/quorvel/drive_c"},  // relative: ignored
      {"./data", "/h", "/h/.local/share/quorvel/drive_c"},
      {"", "/h", "/h/.local/share/quorvel/drive_c"},
      {std::nullopt, "/h", "/h/.local/share/quorvel/drive_c"},
      {std::nullopt, std::nullopt, from_passwd},
      {std::nullopt, "", from_passwd},
      {"relative", "", from_passwd},
  };
  for (const Case& c : cases) {
    Environment env(c.xdg, c.home);
    EXPECT_EQ(posix::DriveCFolder(), c.folder)
        << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
  }
}

}  // namespace

// A file that is not there is "file not found" (2) where its folder is, "path not found"
// (3) where it is not: also where the folder is the current one, removed meanwhile.
GTEST_TEST(WindowsError, AMissingFileOrItsFolder) {
  testing_support::WorkDir dir;
  std::filesystem::create_directory("gone");
  EXPECT_EQ(posix::WindowsError(ENOENT, "missing.txt"), host::kFileNotFound);
  EXPECT_EQ(posix::WindowsError(ENOENT, "gone/missing.txt"), host::kFileNotFound);
  EXPECT_EQ(posix::WindowsError(ENOENT, "nowhere/missing.txt"), host::kPathNotFound);

  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir((dir.path() / "gone").c_str()), 0);
  EXPECT_EQ(posix::WindowsError(ENOENT, "missing.txt"), host::kPathNotFound);
  EXPECT_EQ(posix::WindowsError(ENOENT, "./missing.txt"), host::kPathNotFound);
}
