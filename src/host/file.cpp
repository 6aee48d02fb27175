// What every host's File shares: owning the handle and a rewrite's names, giving them
// up, and the order of a write and a close.  Opening, reading, writing and the steps of
// a close are the host's (src/host/posix/file.cpp, src/host/windows/file.cpp).
#include "host/file.h"

#include <utility>

#include "host/codes.h"

namespace host {

File::~File() {
  Discard();
}

File::File(File&& other) noexcept
    : handle_(std::move(other.handle_)),
      target_(std::exchange(other.target_, {})),
      temp_(std::exchange(other.temp_, {})),
      empty_first_(std::exchange(other.empty_first_, false)),
      error_(std::exchange(other.error_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Discard();
    handle_ = std::move(other.handle_);
    target_ = std::exchange(other.target_, {});
    temp_ = std::exchange(other.temp_, {});
    empty_first_ = std::exchange(other.empty_first_, false);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

// The new file goes before its handle: a host may remove an open file through it.
void File::Discard() noexcept {
  if (!temp_.empty()) RemoveNew(temp_);
  handle_.reset();
  temp_.clear();
  target_.clear();
  empty_first_ = false;
}

int File::Fail(int error) noexcept {
  Discard();
  error_ = error;
  return error;
}

int File::Write(std::string_view bytes) {
  if (!IsOpen()) return error_ != 0 ? error_ : kWriteFault;
  int error = empty_first_ ? EmptyInPlace() : 0;
  empty_first_ = false;
  if (error == 0) error = WriteAll(bytes);
  return error == 0 ? 0 : Fail(error);
}

// A rewrite's new file reaches the disk, is closed, then takes the old one's place; a
// failure at any step leaves the old file as it was.  A file rewritten in place with
// nothing written is emptied here.
int File::Close() {
  if (!IsOpen()) return error_;
  int error = empty_first_ ? EmptyInPlace() : 0;
  empty_first_ = false;
  if (error == 0 && !temp_.empty()) error = FlushRewrite();
  if (error == 0) error = ShutHandle();
  if (error == 0 && !temp_.empty()) error = PutInPlace();
  if (error != 0) return Fail(error);
  temp_.clear();
  target_.clear();
  return 0;
}

}  // namespace host
