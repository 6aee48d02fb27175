// GBK is Windows' code page 936: the conversions go through UTF-16 with the system's
// own tables.
#include <windows.h>

#include <climits>

#include "host/encoding.h"
#include "host/windows/wide.h"

namespace windows {
namespace {

constexpr UINT kGbk = 936;

// `bytes` in code page `cp` as UTF-16.  With MB_ERR_INVALID_CHARS in `flags`, false
// when a byte sequence is no character of the code page.
bool Decode(UINT cp, DWORD flags, std::string_view bytes, std::wstring& out) {
  out.clear();
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(cp, flags, bytes.data(), size, out.data(), n) == n;
}

// UTF-16 in code page `cp`; for GBK a character it lacks becomes "?".
std::string Encode(UINT cp, std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = cp == CP_UTF8 ? nullptr : "?";
  const int n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, wide.data(), size, out.data(), n, fallback, nullptr);
  return out;
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) {
  std::wstring wide;
  if (Decode(kGbk, MB_ERR_INVALID_CHARS, gbk, wide)) return wide;
  // Some sequence is broken: go a character at a time, and a byte that starts no
  // character becomes "?" while the next byte starts afresh.
  wide.clear();
  std::wstring one;
  for (std::size_t i = 0; i < gbk.size();) {
    const std::size_t length = host::IsGbkLeadByte(gbk[i]) && i + 1 < gbk.size() ? 2 : 1;
    if (Decode(kGbk, MB_ERR_INVALID_CHARS, gbk.substr(i, length), one) && one.size() == 1) {
      wide += one;
      i += length;
    } else if (length == 2 && Decode(kGbk, MB_ERR_INVALID_CHARS, gbk.substr(i, 1), one) &&
               one.size() == 1) {
      wide += one;
      i += 1;
    } else {
      wide += L'?';
      i += 1;
    }
  }
  return wide;
}

std::string WideToGbk(std::wstring_view wide) {
  // GBK has no character beyond the first plane; Windows would give one "?" for each
  // half of a surrogate pair, the program gives one for the character.
  std::wstring plane;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
    plane.push_back(c >= 0xD800 && c <= 0xDFFF ? L'?' : c);
  }
  return Encode(kGbk, plane);
}

}  // namespace windows

namespace host {

std::string GbkToUtf8(std::string_view gbk) {
  return windows::Encode(CP_UTF8, windows::GbkToWide(gbk));
}

std::string Utf8ToGbk(std::string_view utf8) {
  // Broken UTF-8 decodes to U+FFFD, which GBK lacks: "?".
  std::wstring wide;
  windows::Decode(CP_UTF8, 0, utf8, wide);
  return windows::WideToGbk(wide);
}

}  // namespace host
