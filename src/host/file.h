// A file of the host, named as the program names it: GBK bytes, a backslash between
// folders, "c:\" for the root of drive C.  Each host maps such names to its own file
// system (src/host/posix, src/host/windows).  Failures come back as the host's error numbers in
// Windows terms (host/codes.h): 2 file not found, 3 path not found, 5 access denied.
//
// A File owns its handle: host/file.cpp moves it and lets it go, each host's file.cpp
// opens, reads, writes, closes and discards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rt {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading.  Anything but a plain file (a folder, a pipe, a
  // device) is refused with 5.  0 or an error number.
  static int OpenRead(std::string_view name, File& out);
  // Starts the rewrite of a file, new or existing.  The bytes go to a file beside it,
  // which Close puts in its place at once, with the old file's permissions, owner and
  // attributes: whenever the program ends, the file holds its old bytes or its new
  // ones, never a part.  A failed write or close, or a File destroyed before Close,
  // leaves the old file as it was.  A file that carries the hidden or system attribute,
  // that nobody may write, or that is not a plain file is refused with 5.  0 or an
  // error number.
  static int Create(std::string_view name, File& out);
  // Opens a file for writing at its end, creating it when it is missing.  Hidden and
  // system files are allowed; a read-only file is refused with 5, to every user.  0 or an
  // error number.
  static int Append(std::string_view name, File& out);

  bool IsOpen() const { return handle_ != kClosed; }
  // Reads up to buffer.size() bytes; `got` is 0 at the end of the file.
  int Read(std::span<char> buffer, std::size_t& got);
  // Writes all of `bytes`; a rewrite that fails here is given up (see Create).
  int Write(std::string_view bytes);
  // Closes the file, and ends a rewrite by putting the new file in place; 0 or the
  // error number of a failed close.
  int Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  // Closes the handle without a report and removes the unfinished new file of a
  // rewrite (for the destructor, a move and a failed write or close); the host's own.
  void Discard() noexcept;
  // The steps of Close, each the host's own; 0 or an error number.  FlushRewrite puts a
  // rewrite's new bytes on the disk, ShutHandle closes the handle (it is closed
  // afterwards whatever the answer), PutInPlace puts the new file in the old one's place.
  int FlushRewrite();
  int ShutHandle();
  int PutInPlace();
  std::intptr_t handle_ = kClosed;
  // A rewrite: the file it replaces and the new file beside it, as the host names them;
  // both empty otherwise, and for a file rewritten where it stands.
  std::string target_;
  std::string temp_;
};

}  // namespace rt
