#include "main/program.h"

int main() {
  return quorvel::RunProgram();
}
