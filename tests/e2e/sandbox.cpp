/*
 * Builds the folder tree of one run under a fresh root, supplies the environment that points the
 * programs into it, and deletes it all on destruction, while the free functions list what a run
 * left behind. The constructor must run first: every other path is derived from `root`, and drive
 * C is seeded with its hidden, system count file before any program starts. The destructor gives
 * the owner full rights throughout the tree before removing it, because a test may have left
 * folders read-only. The listings are sorted so tests can compare them as whole vectors.
 */
#include "e2e/sandbox.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "host/posix/attributes.h"
#include "support/pty_process.h"
#include "support/work_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

std::string MakeRoot(const std::string& base) {
  if (base.empty()) return MakeTempDir();
  std::string pattern = base + "/quorvel-test-XXXXXX";
  // mkdtemp overwrites the XXXXXX in place; if it fails, the test is marked failed but the pattern
  // is still returned unchanged.
  EXPECT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
  return pattern;
}

}  // namespace

Sandbox::Sandbox(const std::string& base)
    : root(MakeRoot(base)),
      cwd(root + "/cwd"),
      xdg(root + "/xdg"),
      drive(xdg + "/quorvel/drive_c"),
      tmp(root + "/tmp"),
      run(root + "/run"),
      slash_tmp(root + "/slash_tmp") {
  for (const std::string& folder : {cwd, drive, tmp, run, slash_tmp})
    fs::create_directories(folder);
  // Owner-only, so the program's check for a runtime folder nobody else may enter can pass;
  // slash_tmp gets the sticky, world-writable mode of a real /tmp.
  fs::permissions(run, fs::perms::owner_all);
  fs::permissions(slash_tmp, fs::perms(01777));
  WriteBytes(drive + "/cputest.dat", "1\r\n");
  EXPECT_EQ(posix::SetAttributes(drive + "/cputest.dat", posix::kHidden | posix::kSystem), 0);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // The root is opened up first, since recursive iteration needs to read and enter it; errors are
  // ignored so cleanup never throws.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
    // Links are skipped because fs::permissions follows them and would change their target, which
    // may lie outside the sandbox.
    if (!entry.is_symlink(ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root, ignored);
}

std::vector<std::string> Sandbox::Env() const {
  // An empty XDG_RUNTIME_DIR means a run has no runtime folder unless a test adds one later in its
  // own list.
  return {"HOME=" + root, "XDG_DATA_HOME=" + xdg, "XDG_RUNTIME_DIR=", "TMPDIR=" + tmp,
          "LC_ALL=C.UTF-8"};
}

namespace {

bool IsScratchName(const std::string& name) {
  // Fourteen is the eight characters of "quorvel-" plus six letters or digits, so names with
  // longer or shorter suffixes are not counted.
  return name.size() == 14 && name.starts_with("quorvel-") &&
         std::all_of(name.begin() + 8, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::vector<fs::path> ScratchFoldersIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory() && !entry.is_symlink() &&
        IsScratchName(entry.path().filename().string())) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> ScratchFoldersUnder(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (entry.is_directory() && !entry.is_symlink() &&
        IsScratchName(entry.path().filename().string())) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> Contents(const fs::path& folder) {
  std::error_code ec;
  // A missing folder gives a single marker entry rather than an empty list, which a test would
  // otherwise take for an empty folder.
  if (!fs::is_directory(folder, ec)) return {"<absent>"};
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      name += "@";
    } else if (entry.is_directory()) {
      name += "/";
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
