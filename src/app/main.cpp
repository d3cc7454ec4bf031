#include <unistd.h>

#include "app/main_sequence.h"
#include "console/posix/posix_platform.h"

int main() {
  return grolk::RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, grolk::RunProgram);
}
