// GBK, the program's own encoding, and the host's.
#pragma once

#include <string>
#include <string_view>

namespace host {

// GBK bytes as UTF-8; a byte sequence that is no GBK character becomes "?".
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 as GBK; a character GBK lacks becomes "?".
std::string Utf8ToGbk(std::string_view utf8);
// Whether `c` is the first byte of a two-byte GBK character; the second byte may look
// like any ASCII character from "@" on, "\\" and "^" among them.
constexpr bool IsGbkLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

}  // namespace host
