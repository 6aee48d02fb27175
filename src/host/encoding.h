// GBK, the program's own encoding, and the host's.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// GBK bytes as UTF-8; a byte sequence that is no GBK character becomes "?".
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 as GBK; a character GBK lacks becomes "?".
std::string Utf8ToGbk(std::string_view utf8);
// Whether the console shows GBK bytes as they are (a GB locale on POSIX).
bool ConsoleTakesGbk();

}  // namespace rt
