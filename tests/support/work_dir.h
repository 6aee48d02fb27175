// A private current directory and drive C for a test, on the real file system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

class WorkDir {
 public:
  // Makes a fresh folder and enters it.  On POSIX drive C becomes an empty folder beside
  // it (XDG_DATA_HOME points at its parent's "xdg"); on Windows drive C is the real one.
  WorkDir();
  // Restores the current directory and XDG_DATA_HOME, and removes the folder with all
  // in it, parts that lost their write permission included.
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The host path of a file in the current directory and on drive C.
  std::string Path(std::string_view name) const;
  std::string DrivePath(std::string_view name) const;
  // The bytes of the file `name` in the folder; empty when it is missing.
  std::string Read(const std::string& name) const;
  // Replaces the file `name` in the folder with `bytes`.
  void Put(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path path_;
  std::filesystem::path previous_;
  std::optional<std::string> old_xdg_;
};

// A new empty folder in the system's temporary folder, named as no other test's is.
std::filesystem::path MakeTempFolder();

// A whole file's bytes; "<absent>" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testing_support
