#include <string_view>
#include <vector>

#include "host/host.h"
#include "main/command_line.h"
#include "main/program.h"
#include "rt/runerror.h"

int main(int argc, char** argv) {
  rt::StopWhenMemoryRunsOut();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto status = quorvel::AnswerCommandLine(args)) return *status;
  // The title batch sets the window's title: the one it had comes back at the end.
  host::Current().KeepTitle();
  return quorvel::RunProgram();
}
