// quorvel-cmd: the stand-in for the Windows command interpreter on POSIX hosts.
//   quorvel-cmd /c COMMAND LINE
#include <string_view>
#include <vector>

#include "cmd/interpreter.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return quorvel::cmd::Main(args);
}
