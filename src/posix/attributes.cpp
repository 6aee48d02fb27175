#include "posix/attributes.h"

namespace posix {

// Not kept yet: every file is plain.
unsigned GetAttributes(const std::string&) { return 0; }
int SetAttributes(const std::string&, unsigned) { return 0; }

}  // namespace posix
