// The terminal's character set on a POSIX host.
#pragma once

#include <string_view>

namespace posix {

// Whether the terminal shows GBK bytes as they are: the character set of the user's
// locale is a GB one.  Otherwise the console's text goes out as UTF-8.  The locale is
// the one the C library makes of LC_ALL, LC_CTYPE and LANG; where it has none of that
// name (a locale never generated on this machine), the character set that the first of
// the three that is set and not empty names counts all the same.
bool TerminalTakesGbk();

// Whether the locale name `name` (as "zh_CN.GBK", "zh_CN.gb18030@euro") names a GB
// character set: what stands between its "." and its "@" is one (see IsGbCharset).
bool NamesGbCharset(std::string_view name);

// Whether `charset` is the name of a GB character set: GBK, GB2312, GB18030, CP936 or
// EUC-CN, in either case, with or without its hyphens and underscores.
bool IsGbCharset(std::string_view charset);

}  // namespace posix
