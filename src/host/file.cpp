// What every host's File shares: owning the handle and a rewrite's names, and the order
// of a close.  Opening, reading, writing, the steps of a close and discarding are the host's
// (src/host/posix/file.cpp, src/host/windows/file.cpp).
#include "host/file.h"

#include <utility>

namespace rt {

File::~File() {
  Discard();
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)),
      target_(std::exchange(other.target_, {})),
      temp_(std::exchange(other.temp_, {})) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Discard();
    handle_ = std::exchange(other.handle_, kClosed);
    target_ = std::exchange(other.target_, {});
    temp_ = std::exchange(other.temp_, {});
  }
  return *this;
}

// A rewrite's new file reaches the disk, is closed, then takes the old one's place; a
// failure at any step leaves the old file as it was.
int File::Close() {
  if (!IsOpen()) return 0;
  int error = temp_.empty() ? 0 : FlushRewrite();
  if (error == 0) error = ShutHandle();
  if (error == 0 && !temp_.empty()) error = PutInPlace();
  if (error != 0) {
    Discard();
    return error;
  }
  temp_.clear();
  target_.clear();
  return 0;
}

}  // namespace rt
