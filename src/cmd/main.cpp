// quorvel-cmd: the stand-in for the Windows command interpreter on POSIX hosts.
//   quorvel-cmd /c COMMAND LINE
#include <string_view>
#include <vector>

#include "cmd/interpreter.h"
#include "rt/runerror.h"

int main(int argc, char** argv) {
  rt::StopWhenMemoryRunsOut();
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return quorvel::cmd::Main(args);
}
