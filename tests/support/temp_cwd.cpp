#include "support/temp_cwd.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

namespace fs = std::filesystem;

TempCwd::TempCwd() : previous_(fs::current_path()) {
  std::random_device random;
  for (;;) {
    path_ = fs::path(testing::TempDir()) / ("quorvel-cwd-" + std::to_string(random()));
    if (fs::create_directory(path_)) break;
  }
  fs::current_path(path_);
}

TempCwd::~TempCwd() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // A test may have taken the write permission away from some part of the folder.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

}  // namespace testing_support
