// A Windows handle that closes itself.
#pragma once

#include <windows.h>

#include <utility>

namespace windows {

// Owns a handle and closes it when it goes; nullptr and INVALID_HANDLE_VALUE are none.
class Handle {
 public:
  Handle() noexcept = default;
  explicit Handle(HANDLE h) noexcept : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  // Closes the handle held, if any, and holds `h` instead.
  void reset(HANDLE h = nullptr) noexcept {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  // Closes the handle now; false where the system reports a failure.
  bool close() noexcept { return !valid() || CloseHandle(std::exchange(h_, nullptr)) != 0; }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace windows
