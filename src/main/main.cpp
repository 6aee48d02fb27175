#include "main/program.h"
#include "rt/runerror.h"

int main() {
  rt::StopWhenMemoryRunsOut();
  return quorvel::RunProgram();
}
