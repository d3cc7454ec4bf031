// The program's entry: the command line, then the terminal or plain output.
#include <iostream>

#include "app/command_line.h"
#include "app/main_sequence.h"
#include "app/actions_without_terminal.h"
#include "console/posix/terminal_program.h"

int main(int argc, char* argv[]) {
  const grolk::CommandLine command_line = grolk::ParseCommandLine(argc, argv);
  if (command_line.action != grolk::Action::Recite) {
    return grolk::RunPlainAction(command_line, std::cout, std::cerr, grolk::LocalTimeOfDayNow);
  }
  return grolk::RunTerminalProgram([&](grolk::Console& console) {
    grolk::RunProgram(console, command_line.options);
  });
}
