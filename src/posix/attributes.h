// The hidden and system attributes of files on a POSIX host, kept between runs.
#pragma once

#include <string>

namespace posix {

// Attribute bits, with Windows' values.
inline constexpr unsigned kReadOnly = 0x01;
inline constexpr unsigned kHidden = 0x02;
inline constexpr unsigned kSystem = 0x04;
inline constexpr unsigned kArchive = 0x20;

// The hidden and system bits of the file at host path `path` (0 when it has none).
unsigned GetAttributes(const std::string& path);
// Sets the hidden and system bits of `path` to those of `attributes`.  0 or an error number.
int SetAttributes(const std::string& path, unsigned attributes);

}  // namespace posix
