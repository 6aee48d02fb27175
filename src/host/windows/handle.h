// Windows handles that close themselves: a kernel object's (CloseHandle) and a folder
// search's (FindClose).
#pragma once

#include <windows.h>

#include <utility>

namespace windows {

// Owns a handle and closes it with `Close` when it goes; nullptr and INVALID_HANDLE_VALUE
// are none.
template <class Close>
class OwnedHandle {
 public:
  OwnedHandle() noexcept = default;
  explicit OwnedHandle(HANDLE h) noexcept : h_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  // Closes the handle held, if any, and holds `h` instead.
  void reset(HANDLE h = nullptr) noexcept {
    if (valid()) Close{}(h_);
    h_ = h;
  }
  // Closes the handle now; false where the system reports a failure.
  bool close() noexcept { return !valid() || Close{}(std::exchange(h_, nullptr)); }

 private:
  HANDLE h_ = nullptr;
};

struct CloseKernelHandle {
  bool operator()(HANDLE h) const noexcept { return CloseHandle(h) != 0; }
};
struct CloseSearch {
  bool operator()(HANDLE h) const noexcept { return FindClose(h) != 0; }
};

// A file, a process, a mutex and the like.
using Handle = OwnedHandle<CloseKernelHandle>;
// A search of FindFirstFileW.
using SearchHandle = OwnedHandle<CloseSearch>;

}  // namespace windows
