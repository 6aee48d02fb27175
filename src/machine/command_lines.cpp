/*
 * Hands scratch-folder and interpreter requests to the current host; a nonzero host code becomes
 * the run-time error stop.
 */
#include "machine/command_lines.h"

#include "host/host.h"
#include "rt/runerror.h"

namespace quorvel {

std::string InScratch(std::string_view file) {
  std::string folder;
  if (const int err = host::Current().ScratchFolder(folder); err != 0) rt::RunError(err);
  // The file name goes after the folder the host gave.
  return folder.append(file);
}

void Exec(std::string_view arguments) {
  const int err = host::Current().RunInterpreter(kInterpreter, arguments);
  if (err != 0) rt::RunError(err);
}

}  // namespace quorvel
