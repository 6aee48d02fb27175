// Where the running program lies: quorvel-cmd is looked for there and nowhere else.
#pragma once

#include <string>

namespace posix {

// The folder of the running executable, with its trailing slash; empty when it cannot
// be told.  Never the current folder for want of a better answer.
std::string ExecutableFolder();

// The same from its two sources, either of which may be null: `proc_link`, a link to the
// running executable (/proc/self/exe), and `exec_name`, the name the system started it
// by (the auxiliary vector's AT_EXECFN), which may be relative to the current folder.
std::string ExecutableFolder(const char* proc_link, const char* exec_name);

}  // namespace posix
