#include "host/posix/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

namespace posix {

bool IsGbCharset(std::string_view charset) {
  char folded[16];
  std::size_t size = 0;
  for (const char c : charset) {
    if (c == '-' || c == '_') continue;
    if (size == sizeof folded) return false;
    folded[size++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view name(folded, size);
  for (const std::string_view gb : {"GBK", "GB2312", "GB18030", "CP936", "EUCCN"}) {
    if (name == gb) return true;
  }
  return false;
}

bool NamesGbCharset(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view charset = name.substr(dot + 1);
  return IsGbCharset(charset.substr(0, charset.find('@')));
}

bool TerminalTakesGbk() {
  static const bool gb = [] {
    if (std::setlocale(LC_CTYPE, "") != nullptr) return IsGbCharset(nl_langinfo(CODESET));
    // The C library lacks the locale; the name the user chose still says what the
    // terminal shows.  The variables in the order the C library takes them.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name != nullptr && *name != '\0') return NamesGbCharset(name);
    }
    return false;
  }();
  return gb;
}

}  // namespace posix
