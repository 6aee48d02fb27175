// What every host's File shares: owning the handle.  Opening, reading, writing and
// closing are the host's (src/host/posix/file.cpp, src/host/windows/file.cpp).
#include "host/file.h"

#include <utility>

namespace rt {

File::~File() {
  if (IsOpen()) Release(handle_);
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) Release(handle_);
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

}  // namespace rt
