// The program's GBK bytes and the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace windows {

// GBK bytes as UTF-16; a byte sequence that is no GBK character becomes "?".
std::wstring GbkToWide(std::string_view gbk);
// UTF-16 as GBK; a character GBK lacks becomes "?".
std::string WideToGbk(std::wstring_view wide);

}  // namespace windows
