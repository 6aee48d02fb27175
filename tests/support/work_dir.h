// A fresh folder as the current directory for the life of the object, for code that
// writes files relative to it.  The folder and everything in it go afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class WorkDir {
 public:
  WorkDir();
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The bytes of the file `name` in the folder; empty when it is missing.
  std::string Read(const std::string& name) const;
  // Replaces the file `name` with `bytes`.
  void Put(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace testing_support
