// A file of the host, named as the program names it: GBK bytes, a backslash between
// folders, "c:\" for the root of drive C.  Each host maps such names to its own file
// system (src/host/posix, src/host/windows).  Failures come back as the host's error numbers in
// Windows terms (host/codes.h): 2 file not found, 3 path not found, 5 access denied.
//
// A File owns its handle: host/file.cpp moves and releases it, each host's file.cpp
// opens, reads, writes and closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

  // Opens an existing file for reading.  0 or an error number.
  static int OpenRead(std::string_view name, File& out);
  // Creates a file, or empties an existing one, for writing.  A file that carries the
  // hidden or system attribute is refused with 5.  0 or an error number.
  static int Create(std::string_view name, File& out);
  // Opens a file for writing at its end, creating it when it is missing.  Hidden and
  // system files are allowed; a read-only file is refused with 5, to every user.  0 or an
  // error number.
  static int Append(std::string_view name, File& out);

  bool IsOpen() const { return handle_ != kClosed; }
  // Reads up to buffer.size() bytes; `got` is 0 at the end of the file.
  int Read(std::span<char> buffer, std::size_t& got);
  int Write(std::string_view bytes);
  // Closes the file; 0 or the error number of a failed close.
  int Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  // Closes an open handle of the host without a report (for the destructor and a move).
  static void Release(std::intptr_t handle) noexcept;
  std::intptr_t handle_ = kClosed;
};

}  // namespace rt
