/*
 * Gives each test a fresh temporary folder holding its current directory ("cwd") and a drive C
 * under "xdg/quorvel/drive_c", reached through XDG_DATA_HOME; the destructor restores both and
 * deletes the folder.
 */
#include "support/work_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "support/environment.h"

namespace testing_support {

namespace fs = std::filesystem;

fs::path MakeTempFolder() {
  std::random_device random;
  // A false result from create_directory means the random name already existed, so another name is
  // drawn until one is new.
  for (;;) {
    fs::path folder = fs::temp_directory_path() /
                      ("quorvel-test-" + std::to_string(random()) + std::to_string(random()));
    if (fs::create_directory(folder)) return folder;
  }
}

// previous_ is recorded before the directory changes, so the destructor can return there.
WorkDir::WorkDir() : root_(MakeTempFolder()), previous_(fs::current_path()) {
  path_ = root_ / "cwd";
  fs::create_directory(path_);
  fs::current_path(path_);
  old_xdg_ = GetEnv("XDG_DATA_HOME");
  SetEnv("XDG_DATA_HOME", (root_ / "xdg").string());
  fs::create_directories(root_ / "xdg" / "quorvel" / "drive_c");
}

WorkDir::~WorkDir() {
  SetEnv("XDG_DATA_HOME", old_xdg_);
  std::error_code ignored;
  // The error_code overloads keep a failing step from throwing out of the destructor.
  fs::current_path(previous_, ignored);
  // A test may have taken the write permission away from some part of the folder.
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string WorkDir::Path(std::string_view name) const {
  return (path_ / name).string();
}

std::string WorkDir::DrivePath(std::string_view name) const {
  return (root_ / "xdg" / "quorvel" / "drive_c" / name).string();
}

std::string WorkDir::Read(const std::string& name) const {
  std::error_code ec;
  // A missing file gives an empty string here, where ReadBytes alone would give "<absent>".
  return fs::exists(path_ / name, ec) ? ReadBytes(path_ / name) : std::string();
}

void WorkDir::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<absent>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
