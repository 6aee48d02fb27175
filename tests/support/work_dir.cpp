#include "support/work_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace testing_support {

WorkDir::WorkDir() : previous_(std::filesystem::current_path()) {
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("quorvel-test-" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
  std::filesystem::current_path(path_);
}

WorkDir::~WorkDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // Files of the tests may have lost their write permission; the folder's own is enough
  // to remove them.
  std::filesystem::remove_all(path_, ec);
}

std::string WorkDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WorkDir::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
