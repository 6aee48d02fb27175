// Files on Windows: GBK names on the wide file API, the attributes that make
// create-or-truncate and append refuse, files that another program holds, and what a
// rewrite keeps: the other names of a file, its access rules.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/codes.h"
#include "host/file.h"
#include "host/windows/handle.h"
#include "host/windows/wide.h"
#include "support/fake_host.h"
#include "support/work_dir.h"

namespace {

using testing_support::Gbk;

// Memory that the system gave with LocalAlloc, freed when it goes.
struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <class T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

// The SID of the user the test runs as, in SDDL's form.
std::wstring OwnSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  const windows::Handle owned(token);
  std::vector<char> user(256);
  DWORD size = 0;
  wchar_t* text = nullptr;
  if (!GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return L"";
  }
  return LocalMemory<wchar_t>(text).get();
}

// Gives `path` the access rules `sddl` (SDDL's form of a DACL); false on a failure.
bool SetRules(const std::filesystem::path& path, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made,
                                                            nullptr)) {
    return false;
  }
  const LocalMemory<void> descriptor(made);
  return SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.get()) != 0;
}

// The rights that the access rules of `path` grant everyone (the World SID), as a mask.
DWORD EveryoneMay(const std::filesystem::path& path) {
  std::vector<char> descriptor(4096);
  DWORD size = 0;
  if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                        static_cast<DWORD>(descriptor.size()), &size)) {
    ADD_FAILURE() << "no access rules for " << path;
    return 0;
  }
  BOOL present = FALSE, defaulted = FALSE;
  ACL* dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted);
  if (!present || dacl == nullptr) return GENERIC_ALL;  // no rules: all may do all
  char world[SECURITY_MAX_SID_SIZE];
  DWORD world_size = sizeof world;
  CreateWellKnownSid(WinWorldSid, nullptr, world, &world_size);
  DWORD mask = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&allowed->SidStart, world)) {
      mask |= allowed->Mask;
    }
  }
  return mask;
}

class WindowsFileTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::MakeTempFolder(); }
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder_);
  }
  // The program's name (GBK) for `file` (UTF-8) in the test's folder.
  std::string Name(const std::string& file) const {
    return windows::WideToGbk(folder_.wstring()) + "\\" + Gbk(file);
  }
  std::filesystem::path folder_;
};

TEST_F(WindowsFileTest, GbkNamesReachTheDiskAsTheirCharacters) {
  const std::string file = " CPU运算速度-测试结果.txt";
  host::File out;
  ASSERT_EQ(host::File::Create(Name(file), out), 0);
  ASSERT_EQ(out.Write("\xB2\xE2\r\n"), 0);  // contents stay GBK bytes
  ASSERT_EQ(out.Close(), 0);

  const auto on_disk = folder_ / std::filesystem::path(std::u8string(file.begin(), file.end()));
  ASSERT_TRUE(std::filesystem::exists(on_disk));
  EXPECT_EQ(testing_support::ReadBytes(on_disk), "\xB2\xE2\r\n");

  host::File in;
  ASSERT_EQ(host::File::OpenRead(Name(file), in), 0);
  char buffer[16];
  std::size_t got = 0;
  ASSERT_EQ(in.Read(buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), "\xB2\xE2\r\n");
}

TEST_F(WindowsFileTest, CreateRefusesHiddenAndSystemFilesAndLeavesThemAlone) {
  struct Case {
    const char* what;
    DWORD attributes;
    int error;
  };
  // A read-only file is Windows' own to refuse (Wine running as root lets it be
  // truncated), so it is not among the cases.
  for (const auto& c : {Case{"plain", FILE_ATTRIBUTE_NORMAL, 0},
                        Case{"hidden", FILE_ATTRIBUTE_HIDDEN, host::kAccessDenied},
                        Case{"system", FILE_ATTRIBUTE_SYSTEM, host::kAccessDenied},
                        Case{"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                             host::kAccessDenied}}) {
    const auto path = folder_ / "cputest.dat";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(path, std::ios::binary) << "4\r\n";
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes)) << c.what;

    host::File out;
    EXPECT_EQ(host::File::Create(Name("cputest.dat"), out), c.error) << c.what;
    EXPECT_EQ(out.IsOpen(), c.error == 0) << c.what;
    out.Close();
    EXPECT_EQ(testing_support::ReadBytes(path), c.error == 0 ? "" : "4\r\n") << c.what;
  }
}

TEST_F(WindowsFileTest, AppendCreatesOrExtendsAndRefusesOnlyReadOnlyFiles) {
  struct Case {
    const char* what;
    DWORD attributes;  // 0: no file before
    int error;
    const char* after;
  };
  for (const auto& c :
       {Case{"missing", 0, 0, "x"}, Case{"plain", FILE_ATTRIBUTE_NORMAL, 0, "4\r\nx"},
        Case{"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0, "4\r\nx"},
        Case{"read-only", FILE_ATTRIBUTE_READONLY, host::kAccessDenied, "4\r\n"}}) {
    const auto path = folder_ / "cputest.dat";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove(path);
    if (c.attributes != 0) {
      std::ofstream(path, std::ios::binary) << "4\r\n";
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes)) << c.what;
    }

    host::File out;
    EXPECT_EQ(host::File::Append(Name("cputest.dat"), out), c.error) << c.what;
    if (out.IsOpen()) {
      EXPECT_EQ(out.Write("x"), 0) << c.what;
    }
    EXPECT_EQ(out.Close(), 0) << c.what;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testing_support::ReadBytes(path), c.after) << c.what;
  }
}

// A rewrite keeps the old bytes until it is closed, then the new ones replace them
// whole; one given up (a File destroyed unclosed) leaves the old bytes and nothing
// beside them.
TEST_F(WindowsFileTest, ARewriteReplacesTheFileWholeWhenClosed) {
  const auto path = folder_ / "cputest.dat";
  std::ofstream(path, std::ios::binary) << "4\r\n";
  {
    host::File given_up;
    ASSERT_EQ(host::File::Create(Name("cputest.dat"), given_up), 0);
    ASSERT_EQ(given_up.Write("8\r\n"), 0);
  }
  EXPECT_EQ(testing_support::ReadBytes(path), "4\r\n");
  host::File out;
  ASSERT_EQ(host::File::Create(Name("cputest.dat"), out), 0);
  ASSERT_EQ(out.Write("12\r\n"), 0);
  EXPECT_EQ(testing_support::ReadBytes(path), "4\r\n");
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(testing_support::ReadBytes(path), "12\r\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1u);
  // and the file it made is a plain one, which the next rewrite may replace
  host::File again;
  ASSERT_EQ(host::File::Create(Name("cputest.dat"), again), 0);
  ASSERT_EQ(again.Close(), 0);
  EXPECT_EQ(testing_support::ReadBytes(path), "");
}

// A file with a second name (a hard link) keeps both: it is rewritten where it stands,
// which both names show at once, and left as it was by a rewrite dropped before its
// first write.
TEST_F(WindowsFileTest, AFileWithTwoNamesIsRewrittenWhereItStands) {
  const auto path = folder_ / "cputest.dat";
  const auto link = folder_ / "link.dat";
  std::ofstream(path, std::ios::binary) << "4\r\n";
  ASSERT_TRUE(CreateHardLinkW(link.c_str(), path.c_str(), nullptr));
  {
    host::File dropped;
    ASSERT_EQ(host::File::Create(Name("cputest.dat"), dropped), 0);
  }
  EXPECT_EQ(testing_support::ReadBytes(link), "4\r\n");

  host::File out;
  ASSERT_EQ(host::File::Create(Name("cputest.dat"), out), 0);
  ASSERT_EQ(out.Write("12\r\n"), 0);
  EXPECT_EQ(testing_support::ReadBytes(link), "12\r\n");  // there before the close
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(testing_support::ReadBytes(path), "12\r\n");
  EXPECT_EQ(testing_support::ReadBytes(link), "12\r\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2u);
}

// A rewrite that puts a new file in the old one's place gives it the old one's access
// rules: a right given to everyone and one taken from everyone are both there after it.
TEST_F(WindowsFileTest, ARewriteKeepsTheFilesAccessRules) {
  const std::wstring me = OwnSid();
  ASSERT_FALSE(me.empty());
  struct Case {
    const char* what;
    std::wstring others;  // everyone's rule, in SDDL's form; empty for none
    DWORD right;
    bool granted;
  };
  for (const auto& c : {Case{"everyone may write", L"(A;;0x1301ff;;;WD)", FILE_WRITE_DATA, true},
                        Case{"nobody else may read", L"", FILE_READ_DATA, false}}) {
    const auto path = folder_ / "cputest.dat";
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "4\r\n";
    ASSERT_TRUE(SetRules(path, L"D:P(A;;FA;;;" + me + L")(A;;FA;;;SY)" + c.others)) << c.what;
    ASSERT_EQ((EveryoneMay(path) & c.right) != 0, c.granted) << c.what << ": the rule took";

    host::File out;
    ASSERT_EQ(host::File::Create(Name("cputest.dat"), out), 0) << c.what;
    ASSERT_EQ(out.Write("12\r\n"), 0) << c.what;
    EXPECT_EQ(testing_support::ReadBytes(path), "4\r\n") << c.what << ": not rewritten in place";
    ASSERT_EQ(out.Close(), 0) << c.what;
    EXPECT_EQ(testing_support::ReadBytes(path), "12\r\n") << c.what;
    EXPECT_EQ((EveryoneMay(path) & c.right) != 0, c.granted) << c.what;
  }
}

// A device name is no file on a disk: neither read nor rewritten.
TEST_F(WindowsFileTest, ADeviceIsAccessDenied) {
  host::File file;
  EXPECT_EQ(host::File::OpenRead("NUL", file), host::kAccessDenied);
  EXPECT_EQ(host::File::Create("NUL", file), host::kAccessDenied);
}

TEST_F(WindowsFileTest, AFileAnotherProgramHoldsIsAccessDenied) {
  const auto path = folder_ / "held.txt";
  std::ofstream(path) << "x";
  const windows::Handle held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held.valid());
  host::File file;
  EXPECT_EQ(host::File::OpenRead(Name("held.txt"), file), host::kAccessDenied);
  EXPECT_EQ(host::File::Create(Name("held.txt"), file), host::kAccessDenied);
}

// Leftovers of rewrites go whenever they were written (a clock set back leaves one
// "later" than now); the new file of a rewrite under way, held open, stays, and so does
// one another program holds, and the rewrite ends as it would have.
TEST_F(WindowsFileTest, RemoveLeftoversTakesWhatNobodyHolds) {
  std::ofstream(folder_ / "f.txt") << "old";
  for (const char* name : {".f.txt.0a1b2c", ".f.txt.ffffff", ".f.txt.held00", ".g.txt.0a1b2c"}) {
    std::ofstream(folder_ / name) << "part";
  }
  const std::wstring later = (folder_ / ".f.txt.ffffff").wstring();
  windows::Handle stamp(CreateFileW(later.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(stamp.valid());
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER tomorrow{{now.dwLowDateTime, now.dwHighDateTime}};
  tomorrow.QuadPart += 24ull * 3600 * 10000000;
  const FILETIME stamped{tomorrow.LowPart, tomorrow.HighPart};
  ASSERT_TRUE(SetFileTime(stamp.get(), nullptr, nullptr, &stamped));
  stamp.reset();
  // "held00" is no name of the pattern's; this one is, and another program holds it.
  std::ofstream(folder_ / ".f.txt.abc123") << "other's";
  windows::Handle other(CreateFileW((folder_ / ".f.txt.abc123").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
  ASSERT_TRUE(other.valid());
  host::File rewrite;
  ASSERT_EQ(host::File::Create(Name("f.txt"), rewrite), 0);
  ASSERT_EQ(rewrite.Write("new"), 0);

  host::File::RemoveLeftovers(Name("f.txt"));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // f.txt, the two kept by name, the other program's, and the rewrite's own.
  ASSERT_EQ(names.size(), 5u) << testing::PrintToString(names);
  for (const char* kept : {"f.txt", ".f.txt.abc123", ".f.txt.held00", ".g.txt.0a1b2c"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
  }
  for (const char* gone : {".f.txt.0a1b2c", ".f.txt.ffffff"}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), gone), names.end()) << gone;
  }
  other.reset();
  EXPECT_EQ(rewrite.Close(), 0);
  EXPECT_EQ(testing_support::ReadBytes(folder_ / "f.txt"), "new");
}

}  // namespace
