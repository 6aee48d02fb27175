// The hidden and system attributes of files on a POSIX host, kept between runs.
//
// Two places keep them, chosen per file system:
//  - where the file system carries user extended attributes, the attribute
//    "user.DOSATTRIB" holds the bits as text ("0x26"), the way Samba keeps them, so a
//    share of the drive-C folder shows the same attributes to Windows;
//  - where it does not (tmpfs on older kernels, some overlay mounts), the file's mode
//    keeps them: the group execute bit is "system", the others execute bit "hidden",
//    for a file whose owner execute bit is clear.  A file its owner may run uses those
//    bits as permissions: it has neither attribute there, and setting one is refused.
// Either way the attributes live with the file itself: they go when it is deleted, and
// a new file of the same name starts plain.
#pragma once

#include <string>

#include "host/posix/location.h"

namespace posix {

// Attribute bits, with Windows' values.
inline constexpr unsigned kReadOnly = 0x01;
inline constexpr unsigned kHidden = 0x02;
inline constexpr unsigned kSystem = 0x04;
inline constexpr unsigned kArchive = 0x20;

// Where the hidden and system bits are kept.
enum class AttributeStore {
  kAuto,      // extended attributes where the file system has them, else the mode
  kXattr,     // user.DOSATTRIB only
  kModeBits,  // the execute bits of group and others only
};

// The hidden and system bits of the file at host path `path` (0 when it has none or
// does not exist).  A file in a held folder is opened to be asked, and has none where it
// cannot be read.
unsigned GetAttributes(const std::string& path, AttributeStore store = AttributeStore::kAuto);
unsigned GetAttributes(const Location& where, AttributeStore store = AttributeStore::kAuto);
// Sets the hidden and system bits of `path` to those of `attributes`; other bits of the
// file are kept.  0 or an error number (2 when the file does not exist, 5 when it may
// not be changed).
int SetAttributes(const std::string& path, unsigned attributes,
                  AttributeStore store = AttributeStore::kAuto);
// Whether `path` is read-only to the program: a file that nobody may write, or a new
// file in a folder that nobody may write.  The system lets a privileged user write
// these; the program refuses them to everyone, as Windows refuses a read-only file even
// to an administrator.
bool IsReadOnly(const std::string& path);
bool IsReadOnly(const Location& where);
// The four bits a listing shows: archive for every file, system and hidden as kept,
// read-only when the owner may not write.  0 or an error number (2 not found).
int ListAttributes(const std::string& path, unsigned& attributes);

}  // namespace posix
