#include "host/posix/attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "host/codes.h"
#include "host/file.h"
#include "host/host.h"
#include "support/environment.h"
#include "support/fake_host.h"
#include "support/lacking.h"
#include "support/work_dir.h"

namespace {

using posix::AttributeStore;
using posix::kArchive;
using posix::kHidden;
using posix::kSystem;
using testing_support::WorkDir;

// Whether files in `folder` can carry user extended attributes.
bool FolderHasXattrs(const std::filesystem::path& folder) {
  const std::string probe = (folder / "quorvel-xattr-probe").string();
  if (FILE* f = fopen(probe.c_str(), "w")) fclose(f);
  const bool ok = setxattr(probe.c_str(), "user.quorvel-probe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return ok;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class AttributesTest : public testing::TestWithParam<AttributeStore> {
 protected:
  void SetUp() override {
    if (GetParam() == AttributeStore::kXattr && !FolderHasXattrs(dir_.path())) {
      GTEST_SKIP() << testing_support::Lacking(
          "a temporary folder whose file system keeps user extended attributes");
    }
    dir_.Put("f.dat", "4\r\n");
  }
  WorkDir dir_;
};

TEST_P(AttributesTest, SetAndGetEveryCombination) {
  for (unsigned bits : {kHidden, kSystem, kHidden | kSystem, 0u, kSystem}) {
    EXPECT_EQ(posix::SetAttributes("f.dat", bits, GetParam()), 0);
    EXPECT_EQ(posix::GetAttributes("f.dat", GetParam()), bits);
  }
  EXPECT_EQ(dir_.Read("f.dat"), "4\r\n");  // the contents are not touched
}

TEST_P(AttributesTest, AFileMadeAgainUnderTheSameNameIsPlain) {
  ASSERT_EQ(posix::SetAttributes("f.dat", kHidden | kSystem, GetParam()), 0);
  std::filesystem::remove("f.dat");
  dir_.Put("f.dat", "");
  EXPECT_EQ(posix::GetAttributes("f.dat", GetParam()), 0u);
}

TEST_P(AttributesTest, AMissingFile) {
  EXPECT_EQ(posix::SetAttributes("nothing.dat", kHidden, GetParam()), host::kFileNotFound);
  EXPECT_EQ(posix::GetAttributes("nothing.dat", GetParam()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, AttributesTest,
                         testing::Values(AttributeStore::kXattr, AttributeStore::kModeBits));

GTEST_TEST(Attributes, ModeBitsKeepTheOtherPermissions) {
  WorkDir dir;
  dir.Put("f.dat", "");
  chmod("f.dat", 0640);
  ASSERT_EQ(posix::SetAttributes("f.dat", kHidden | kSystem, AttributeStore::kModeBits), 0);
  EXPECT_EQ(Mode("f.dat"), 0640u | S_IXGRP | S_IXOTH);
  ASSERT_EQ(posix::SetAttributes("f.dat", 0, AttributeStore::kModeBits), 0);
  EXPECT_EQ(Mode("f.dat"), 0640u);
}

// The mode keeps attributes only for files that their owner may not run: elsewhere the
// execute bits are permissions (programs, every file of a FAT disk mounted with the
// usual masks), and such a file would otherwise read as hidden and system.
GTEST_TEST(Attributes, ModeBitsOfAFileItsOwnerMayRunAreNoAttributes) {
  WorkDir dir;
  dir.Put("f.dat", "");
  struct Case {
    mode_t mode;
    unsigned read;
  };
  const Case cases[] = {
      {0644, 0u},
      {0755, 0u},
      {0775, 0u},
      {0711, 0u},
      {0654, kSystem},
      {0645, kHidden},
      {0655, kHidden | kSystem},
  };
  for (const auto& c : cases) {
    chmod("f.dat", c.mode);
    EXPECT_EQ(posix::GetAttributes("f.dat", AttributeStore::kModeBits), c.read)
        << std::oct << c.mode;
  }
  // Such a file cannot be given an attribute there; taking none off changes nothing.
  chmod("f.dat", 0755);
  EXPECT_EQ(posix::SetAttributes("f.dat", kHidden, AttributeStore::kModeBits), host::kAccessDenied);
  EXPECT_EQ(posix::SetAttributes("f.dat", 0, AttributeStore::kModeBits), 0);
  EXPECT_EQ(Mode("f.dat"), 0755u);
}

GTEST_TEST(Attributes, XattrKeepsTheBitsItDoesNotManage) {
  WorkDir dir;
  if (!FolderHasXattrs(dir.path())) {
    GTEST_SKIP() << testing_support::Lacking("user extended attributes in the temporary folder");
  }
  dir.Put("f.dat", "");
  auto value = [] {
    char buffer[32] = {};
    const ssize_t n = getxattr("f.dat", "user.DOSATTRIB", buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
  };
  // A new file gets the archive bit that Windows gives it.
  ASSERT_EQ(posix::SetAttributes("f.dat", kHidden), 0);
  EXPECT_EQ(value(), "0x22");
  // Read-only and archive, as Samba wrote them, stay.
  ASSERT_EQ(setxattr("f.dat", "user.DOSATTRIB", "0x21", 4, 0), 0);
  ASSERT_EQ(posix::SetAttributes("f.dat", kHidden | kSystem), 0);
  EXPECT_EQ(value(), "0x27");
  EXPECT_EQ(posix::GetAttributes("f.dat"), kHidden | kSystem);
  // Newer Samba versions write the text, a NUL and a binary block: the text counts.
  std::string samba("0x26", 5);
  samba.append(300, '\x01');
  ASSERT_EQ(setxattr("f.dat", "user.DOSATTRIB", samba.data(), samba.size(), 0), 0);
  EXPECT_EQ(posix::GetAttributes("f.dat"), kHidden | kSystem);
  // A value in a form we do not read counts as no attributes.
  ASSERT_EQ(setxattr("f.dat", "user.DOSATTRIB", "\x03\x00\x03\x00", 4, 0), 0);
  EXPECT_EQ(posix::GetAttributes("f.dat"), 0u);
}

// On a file system without user extended attributes the mode keeps them.  Such a
// folder is only found when the machine has one (recent kernels give even tmpfs user
// attributes); QUORVEL_TEST_NO_XATTR_DIR can name one, such as a ramfs mount.
GTEST_TEST(Attributes, FallsBackToTheModeWhereXattrsAreMissing) {
  std::filesystem::path folder;
  const auto named = testing_support::GetEnv("QUORVEL_TEST_NO_XATTR_DIR");
  for (const char* candidate :
       {named ? named->c_str() : "", "/dev/shm", "/run/lock", "/run/user", "/var/tmp"}) {
    if (*candidate == '\0') continue;
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec) && access(candidate, W_OK) == 0 &&
        !FolderHasXattrs(candidate)) {
      folder = candidate;
      break;
    }
  }
  if (folder.empty()) {
    GTEST_SKIP() << testing_support::Lacking(
        "a writable folder without user extended attributes (QUORVEL_TEST_NO_XATTR_DIR)");
  }
  const std::string path = (folder / "quorvel-attributes-test.dat").string();
  if (FILE* f = fopen(path.c_str(), "w")) fclose(f);
  EXPECT_EQ(posix::SetAttributes(path, kHidden | kSystem), 0);
  EXPECT_EQ(posix::GetAttributes(path), kHidden | kSystem);
  EXPECT_EQ(Mode(path) & (S_IXGRP | S_IXOTH), static_cast<mode_t>(S_IXGRP | S_IXOTH));
  EXPECT_EQ(posix::SetAttributes(path, 0), 0);
  EXPECT_EQ(posix::GetAttributes(path), 0u);
  std::filesystem::remove(path);
}

GTEST_TEST(Attributes, CreateRefusesAHiddenOrSystemFile) {
  WorkDir dir;
  testing_support::HostScope scope;
  dir.Put("f.dat", "keep");
  for (unsigned bits : {kHidden, kSystem, kHidden | kSystem}) {
    ASSERT_EQ(posix::SetAttributes("f.dat", bits), 0);
    host::File file;
    EXPECT_EQ(host::File::Create("f.dat", file), host::kAccessDenied) << bits;
    EXPECT_EQ(dir.Read("f.dat"), "keep");
  }
  ASSERT_EQ(posix::SetAttributes("f.dat", 0), 0);
  host::File file;
  EXPECT_EQ(host::File::Create("f.dat", file), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Read("f.dat"), "");
}

GTEST_TEST(Attributes, Listing) {
  WorkDir dir;
  dir.Put("f.dat", "");
  unsigned bits = 0;
  ASSERT_EQ(posix::ListAttributes("f.dat", bits), 0);
  EXPECT_EQ(bits, kArchive);
  chmod("f.dat", 0444);
  posix::SetAttributes("f.dat", kSystem);
  ASSERT_EQ(posix::ListAttributes("f.dat", bits), 0);
  EXPECT_EQ(bits, kArchive | kSystem | posix::kReadOnly);
  EXPECT_EQ(posix::ListAttributes("nothing.dat", bits), host::kFileNotFound);
}

// The host answers for a program's file name from the attributes kept here.
GTEST_TEST(Attributes, TheHostTellsAHiddenOrSystemFile) {
  WorkDir dir;
  const std::string path = dir.DrivePath("f.dat");
  EXPECT_FALSE(host::SystemHost().IsHiddenOrSystem("c:\\f.dat"));  // not there
  testing_support::WriteBytes(path, "x");
  const std::pair<unsigned, bool> cases[] = {
      {0, false}, {kHidden, true}, {kSystem, true}, {kHidden | kSystem, true}};
  for (const auto& [bits, hidden_or_system] : cases) {
    ASSERT_EQ(posix::SetAttributes(path, bits), 0);
    EXPECT_EQ(host::SystemHost().IsHiddenOrSystem("c:\\f.dat"), hidden_or_system) << bits;
  }
}

}  // namespace
