/*
 * TempDrive gives a test a fresh temporary root holding a data home and a working directory. It
 * points XDG_DATA_HOME at the data home and changes into the working directory, and the destructor
 * restores both. ReadBytes and WriteBytes read and write whole files in binary mode.
 */
#include "support/drive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/pty_process.h"

namespace testing_support {

TempDrive::TempDrive() {
  const std::string root = MakeTempDir();
  data_home_ = root + "/data";
  cwd_ = root + "/cwd";
  // The results of mkdir are not checked here.
  mkdir(data_home_.c_str(), 0777);
  mkdir(cwd_.c_str(), 0777);
  // The drive-C folder itself, so that tests can put files there before the program runs.
  mkdir((data_home_ + "/quorvel").c_str(), 0777);
  mkdir((data_home_ + "/quorvel/drive_c").c_str(), 0777);
  // had_xdg_ keeps an unset variable apart from one set to an empty value, so the destructor can
  // unset it instead of leaving it empty.
  if (const char* xdg = getenv("XDG_DATA_HOME")) {
    had_xdg_ = true;
    old_xdg_ = xdg;
  }
  setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  char buffer[4096];
  // If getcwd fails, old_cwd_ stays empty and the destructor does not change directory back.
  if (getcwd(buffer, sizeof buffer) != nullptr) old_cwd_ = buffer;
  if (chdir(cwd_.c_str()) != 0) throw std::runtime_error("chdir");
}

TempDrive::~TempDrive() {
  if (had_xdg_) {
    setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (!old_cwd_.empty()) (void)chdir(old_cwd_.c_str());
}

std::string TempDrive::DrivePath(std::string_view name) const {
  return data_home_ + "/quorvel/drive_c/" + std::string(name);
}

std::string TempDrive::CwdPath(std::string_view name) const { return cwd_ + "/" + std::string(name); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The "<absent>" text lets assertions tell a missing file from an empty one.
  if (!in) return "<absent>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
