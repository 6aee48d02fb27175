/*
 * Exec hands its arguments to the host's command interpreter, kInterpreter.
 */
#include "profile/command_lines.h"

#include "host/host.h"

namespace quorvel {

void Exec(std::string_view arguments) {
  rt::host().Run(kInterpreter, arguments);
}

}  // namespace quorvel
