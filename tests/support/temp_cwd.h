// Runs a test in a fresh empty folder of its own as the current directory, for code
// that writes files relative to it.
#pragma once

#include <filesystem>

namespace testing_support {

class TempCwd {
 public:
  // Makes the folder and enters it.
  TempCwd();
  // Goes back to the previous current directory and removes the folder with all in it,
  // read-only parts included.
  ~TempCwd();
  TempCwd(const TempCwd&) = delete;
  TempCwd& operator=(const TempCwd&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace testing_support
