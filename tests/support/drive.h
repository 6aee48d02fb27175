// A private drive C and current directory for a test, on the real file system.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

class TempDrive {
 public:
  // Points XDG_DATA_HOME at a new folder and makes a new current directory.
  TempDrive();
  // Restores the environment and the current directory.
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // Host path of a drive-C file ("cputest.dat") and of a current-directory file.
  std::string DrivePath(std::string_view name) const;
  std::string CwdPath(std::string_view name) const;
  const std::string& data_home() const { return data_home_; }
  const std::string& cwd() const { return cwd_; }

 private:
  std::string data_home_;
  std::string cwd_;
  std::string old_cwd_;
  std::string old_xdg_;
  bool had_xdg_ = false;
};

// A whole file's bytes; "<absent>" when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

}  // namespace testing_support
