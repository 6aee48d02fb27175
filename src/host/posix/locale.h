// The terminal's character set on a POSIX host.
#pragma once

namespace posix {

// Whether the terminal shows GBK bytes as they are: the locale's character set is a GB
// one.  Otherwise the console's text goes out as UTF-8.
bool TerminalTakesGbk();

}  // namespace posix
