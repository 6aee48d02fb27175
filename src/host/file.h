// A file of the host, named as the program names it: GBK bytes, a backslash between
// folders, "c:\" for the root of drive C, and the beginning that Host::ScratchFolder
// gives for a file of the scratch folder.  Each host maps such names to its own file
// system (src/host/posix, src/host/windows).  Failures come back as the host's error
// numbers in Windows terms (host/codes.h): 2 file not found, 3 path not found, 5 access
// denied.
//
// A File owns its handle (host::NativeHandle, the host's own RAII handle type) and the
// host's own names of a rewrite's files (host::NativeName): host/file.cpp moves them,
// discards them and orders a close, each host's file.cpp opens, reads, writes and
// closes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "native_handle.h"  // the build's host folder: src/host/posix/native or windows/native

namespace host {

// The beginning of the names of the scratch folder's files (Host::ScratchFolder gives
// it): a drive that no Windows has.  The host reaches the folder without its name
// passing through the program's: a backslash or a character that GBK lacks in the path
// of the user's temporary folder changes nothing.
inline constexpr std::string_view kScratchDrive = "?:\\";

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading.  Anything but a plain file (a folder, a pipe, a
  // device) is refused with 5, and so is, on POSIX, a symbolic link that the kernel's
  // protected_symlinks rule would not follow (see Create).  0 or an error number.
  static int OpenRead(std::string_view name, File& out);
  // Starts the rewrite of a file, new or existing.  The bytes go to a new file beside it
  // (".NAME.XXXXXX"), which Close puts in its place at once, with the old file's owner and
  // access rules (on POSIX its permission bits and extended attributes, the hidden and
  // system bits among them; on Windows its DACL): whenever the program ends, the file
  // holds its old bytes or its new ones, never a part.  A failed write or close, or a
  // File destroyed before Close, leaves the old file as it was and removes the new one;
  // so does an end of the program before Close (the error stop, an interrupt or a
  // termination request), where the host can see it.  While the rewrite is under way its
  // new file is held (an advisory lock on POSIX, a handle that shares no deletion on
  // Windows), which tells RemoveLeftovers that it is none.
  //
  // An existing file is rewritten in place instead, on every host, where no new file can
  // be made beside it or given all of the old one's owner and access rules (a folder the
  // user may not write, another user's file), and where it has more than one name (hard
  // links), which a new file would part from it.  Such a file is emptied at the first
  // Write, or at Close when nothing was written, and written where it stands: a rewrite
  // dropped before that leaves it as it was; once it has begun, a failure or a kill
  // leaves it empty or holding a beginning of the new bytes.
  //
  // A file that carries the hidden or system attribute, that nobody may write, or that
  // is not a plain file is refused with 5.  On POSIX a symbolic link is followed, its
  // target rewritten, only where the kernel's protected_symlinks rule allows it (not a
  // link of another user in a sticky folder that others may write) and only to a file
  // that exists or would be made in the link's own folder; otherwise 5.  0 or an error
  // number.
  static int Create(std::string_view name, File& out);
  // Opens a file for writing at its end, creating it when it is missing.  Hidden and
  // system files are allowed; a read-only file is refused with 5, to every user.
  // Symbolic links as for Create.  0 or an error number.
  static int Append(std::string_view name, File& out);
  // Removes what rewrites of `name` left beside it when a kill ended them: the new files
  // (".NAME.XXXXXX") that no rewrite under way holds, whenever they were written.
  // Failures are not reported.
  static void RemoveLeftovers(std::string_view name);

  bool IsOpen() const { return handle_.valid(); }
  // Reads up to buffer.size() bytes; `got` is 0 at the end of the file.
  int Read(std::span<char> buffer, std::size_t& got);
  // Writes all of `bytes`; a rewrite that fails here is given up (see Create), and Close
  // reports the same error.
  int Write(std::string_view bytes);
  // Closes the file, and ends a rewrite by putting the new file in place; 0 or the
  // error number of a failed write or close.
  int Close();

 private:
  // Closes the handle without a report and removes the unfinished new file of a
  // rewrite (for the destructor, a move and a failed write or close).
  void Discard() noexcept;
  // The host's steps, each 0 or an error number.  WriteAll writes all of `bytes` to the
  // handle; EmptyInPlace empties a file rewritten where it stands, before its first
  // bytes; FlushRewrite puts a rewrite's new bytes on the disk, ShutHandle closes the
  // handle for writing (no write follows, whatever the answer; a host may keep what holds
  // a rewrite's new file until PutInPlace), PutInPlace puts the new file in the old
  // one's place and lets go of the handle.  RemoveNew removes the new file `temp` of a
  // rewrite given up, before its handle is closed, where that is still open.
  int WriteAll(std::string_view bytes);
  int EmptyInPlace();
  int FlushRewrite();
  int ShutHandle();
  int PutInPlace();
  static void RemoveNew(const NativeName& temp) noexcept;
  // Gives up the file after the failure `error`, which Close then reports; returns it.
  int Fail(int error) noexcept;

  NativeHandle handle_;
  // A rewrite: the file it replaces and the new file beside it, as the host names them;
  // both empty otherwise, and for a file rewritten where it stands.
  NativeName target_;
  NativeName temp_;
  bool empty_first_ = false;  // rewritten in place, not yet emptied
  int error_ = 0;             // the failure that gave the file up; Close reports it
};

}  // namespace host
