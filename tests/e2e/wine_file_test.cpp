// The Windows build's file layer under Wine, on files that only the Linux side can make:
// host_probe of the windows preset rewrites a file through host::File, and the test looks
// at the file from here, where its inode tells whether it was replaced or written where it
// stands and its owner whether that was kept.
//
// QUORVEL_WINDOWS_EXE names quorvel.exe of the windows preset (the windows-e2e test preset
// sets it, with WINEPREFIX); host_probe.exe is beside it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/lacking.h"
#include "support/work_dir.h"

namespace {

// Runs host_probe.exe under Wine to rewrite `file` to hold `text`; its exit status, the
// error number of the rewrite.
int ProbeRewrite(const std::filesystem::path& probe, const std::filesystem::path& file,
                 const std::string& text) {
  std::string windows_name = "Z:" + file.string();
  for (char& c : windows_name) {
    if (c == '/') c = '\\';
  }
  const std::string line = std::string(QUORVEL_WINE) + " '" + probe.string() + "' rewrite '" +
                           windows_name + "|" + text + "' >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A rewrite gives the new file the old one's owner before it takes the old one's place.
// Where that owner cannot be given (another user's file), the file is rewritten where it
// stands, and keeps its owner so.  A file of the user's own is replaced, owner and all.
GTEST_TEST(WineFile, AnotherUsersFileIsRewrittenWhereItStands) {
  const char* exe = std::getenv("QUORVEL_WINDOWS_EXE");
  if (exe == nullptr || *exe == '\0') {
    GTEST_SKIP() << "QUORVEL_WINDOWS_EXE is not set: run the windows-e2e test preset";
  }
  const std::filesystem::path probe = std::filesystem::path(exe).parent_path() / "host_probe.exe";
  ASSERT_TRUE(std::filesystem::exists(probe)) << probe << ": build the windows preset first";
  if (geteuid() != 0)
    GTEST_SKIP() << testing_support::Lacking("root, to give a file another owner");

  struct Case {
    const char* what;
    uid_t owner;
    bool in_place;
  };
  for (const Case& c :
       {Case{"the user's own file", geteuid(), false}, Case{"another user's file", 4321, true}}) {
    const std::filesystem::path folder = testing_support::MakeTempFolder();
    const auto file = folder / "cputest.dat";
    testing_support::WriteBytes(file, "4\r\n");
    ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0) << c.what;
    ASSERT_EQ(chmod(file.c_str(), 0666), 0) << c.what;
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0) << c.what;

    EXPECT_EQ(ProbeRewrite(probe, file, "12"), 0) << c.what;

    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0) << c.what;
    EXPECT_EQ(testing_support::ReadBytes(file), "12") << c.what;
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place) << c.what;
    EXPECT_EQ(after.st_uid, c.owner) << c.what;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u) << c.what << ": nothing left beside it";
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
