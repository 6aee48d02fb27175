// What every host's File shares: owning the handle and a rewrite's names.  Opening,
// reading, writing, closing and discarding are the host's (src/host/posix/file.cpp,
// src/host/windows/file.cpp).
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

}  // namespace rt
