#include "host/posix/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "host/codes.h"
#include "host/digits.h"
#include "host/posix/fd.h"
#include "host/posix/paths.h"

namespace posix {
namespace {

constexpr const char* kXattrName = "user.DOSATTRIB";
// The bits this store keeps; the others in user.DOSATTRIB are left as they are.
constexpr unsigned kKept = kHidden | kSystem;
constexpr mode_t kSystemMode = S_IXGRP;
constexpr mode_t kHiddenMode = S_IXOTH;
// Files whose owner may run them (programs, or every file of a FAT disk mounted with
// the usual masks) use their execute bits for that: they keep no attributes in the mode.
constexpr mode_t kRunnable = S_IXUSR;

// The file system keeps no user extended attributes.
bool XattrsMissing(int err) {
  return err == ENOTSUP || err == EOPNOTSUPP;
}

// "0x26" (hexadecimal after "0x") as bits.  Newer Samba versions put the same text,
// ended by a NUL, in front of a binary block; only the text is read.  False for
// anything else.
bool ParseDosAttrib(std::string_view text, unsigned& bits) {
  text = text.substr(0, text.find('\0'));
  if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return false;
  }
  unsigned v = 0;
  for (char c : text.substr(2)) {
    const int digit = host::DigitValue(c);
    if (digit >= 16) return false;
    v = v * 16 + static_cast<unsigned>(digit);
  }
  bits = v;
  return true;
}

// What user.DOSATTRIB says of `path`.
struct XattrValue {
  int err = 0;            // errno of the read; ENODATA when the file has no such attribute
  bool readable = false;  // the value was in the text form
  unsigned bits = 0;
};

// The room first given to user.DOSATTRIB's value (its text is a few bytes), and the
// most it is given: a value beyond any Samba's counts as unreadable.
constexpr std::size_t kXattrRoom = 256;
constexpr std::size_t kXattrMaxRoom = 65536;

// A file in a held folder has no path to ask by: it is opened, for reading, and asked
// through its descriptor.  nullopt for a file in the current folder's tree.
std::optional<Fd> OpenedForXattr(const Location& where) {
  if (!where.folder) return std::nullopt;
  return Fd(openat(where.dir(), where.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

XattrValue ReadXattr(const Location& where) {
  XattrValue v;
  const std::optional<Fd> opened = OpenedForXattr(where);
  if (opened && !opened->valid()) {
    v.err = errno;
    return v;
  }
  std::vector<char> buffer(kXattrRoom);
  for (;;) {
    const ssize_t n = opened
                          ? fgetxattr(opened->get(), kXattrName, buffer.data(), buffer.size())
                          : getxattr(where.path.c_str(), kXattrName, buffer.data(), buffer.size());
    if (n >= 0) {
      v.readable =
          ParseDosAttrib(std::string_view(buffer.data(), static_cast<std::size_t>(n)), v.bits);
      return v;
    }
    if (errno != ERANGE || buffer.size() >= kXattrMaxRoom) break;
    buffer.resize(buffer.size() * 4);  // a long binary block behind the text
  }
  if (errno != ERANGE) v.err = errno;  // a value beyond any Samba's counts as unreadable
  return v;
}

unsigned GetFromMode(const Location& where) {
  struct stat st;
  if (fstatat(where.dir(), where.path.c_str(), &st, 0) != 0 || (st.st_mode & kRunnable) != 0) {
    return 0;
  }
  return ((st.st_mode & kSystemMode) != 0 ? kSystem : 0u) |
         ((st.st_mode & kHiddenMode) != 0 ? kHidden : 0u);
}

int SetInMode(const std::string& path, unsigned attributes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return WindowsError(errno, path);
  if ((st.st_mode & kRunnable) != 0) {
    // Its execute bits are permissions: it has no attributes, and can be given none.
    return (attributes & kKept) == 0 ? 0 : host::kAccessDenied;
  }
  mode_t mode = st.st_mode & 07777 & ~(kSystemMode | kHiddenMode);
  if ((attributes & kSystem) != 0) mode |= kSystemMode;
  if ((attributes & kHidden) != 0) mode |= kHiddenMode;
  if (mode == (st.st_mode & 07777)) return 0;
  return chmod(path.c_str(), mode) == 0 ? 0 : WindowsError(errno, path);
}

// Writes the kept bits into user.DOSATTRIB; 0 or an errno value.
int SetInXattr(const std::string& path, const XattrValue& old, unsigned attributes) {
  // A file that never had the attribute is a plain new file, which on Windows carries
  // the archive bit.
  const unsigned base = old.readable ? old.bits : kArchive;
  char text[16];
  const int n = std::snprintf(text, sizeof text, "0x%x", (base & ~kKept) | (attributes & kKept));
  if (setxattr(path.c_str(), kXattrName, text, static_cast<std::size_t>(n), 0) != 0) return errno;
  return 0;
}

}  // namespace

unsigned GetAttributes(const Location& where, AttributeStore store) {
  if (store == AttributeStore::kModeBits) return GetFromMode(where);
  const XattrValue v = ReadXattr(where);
  if (v.err == 0) return v.readable ? v.bits & kKept : 0;
  if (store == AttributeStore::kAuto && XattrsMissing(v.err)) return GetFromMode(where);
  return 0;  // no attribute (ENODATA), no file, or nothing we may read
}

unsigned GetAttributes(const std::string& path, AttributeStore store) {
  return GetAttributes(Location{nullptr, path}, store);
}

int SetAttributes(const std::string& path, unsigned attributes, AttributeStore store) {
  if (store == AttributeStore::kModeBits) return SetInMode(path, attributes);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return WindowsError(errno, path);
  const XattrValue old = ReadXattr(Location{nullptr, path});
  int err = old.err == ENODATA ? 0 : old.err;
  if (err == 0) err = SetInXattr(path, old, attributes);
  if (err == 0) return 0;
  if (store == AttributeStore::kAuto && XattrsMissing(err)) return SetInMode(path, attributes);
  return XattrsMissing(err) ? host::kAccessDenied : WindowsError(err, path);
}

bool IsReadOnly(const Location& where) {
  constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
  struct stat st;
  if (fstatat(where.dir(), where.path.c_str(), &st, 0) == 0) {
    return !S_ISDIR(st.st_mode) && (st.st_mode & kWriteBits) == 0;
  }
  if (errno != ENOENT) return false;
  return fstatat(where.dir(), (FolderPart(where.path) + ".").c_str(), &st, 0) == 0 &&
         (st.st_mode & kWriteBits) == 0;
}

bool IsReadOnly(const std::string& path) {
  return IsReadOnly(Location{nullptr, path});
}

int ListAttributes(const std::string& path, unsigned& attributes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return WindowsError(errno, path);
  attributes = (S_ISDIR(st.st_mode) ? 0u : kArchive) | GetAttributes(path) |
               ((st.st_mode & S_IWUSR) == 0 ? kReadOnly : 0u);
  return 0;
}

}  // namespace posix
