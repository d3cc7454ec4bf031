// The program's entry: the command line, then the terminal or plain output.
#include <unistd.h>

#include <iostream>

#include "app/command_line.h"
#include "app/plain_actions.h"
#include "console/posix/local_clock.h"
#include "console/posix/posix_platform.h"

int main(int argc, char* argv[]) {
  const grolk::CommandLine command_line = grolk::ParseCommandLine(argc, argv);
  if (command_line.action != grolk::Action::Recite) {
    return grolk::RunPlainAction(command_line, std::cout, std::cerr,
                                 [] { return grolk::ReadLocalTimeOfDay(grolk::HostSystemCalls()); });
  }
  return grolk::RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, [&](grolk::Console& console) {
    grolk::RunProgram(console, command_line.options);
  });
}
