// The program's way onto the POSIX terminal: all that main needs of it.
#include "console/posix/terminal_program.h"

#include <unistd.h>

#include "console/posix/local_clock.h"
#include "console/posix/posix_platform.h"

namespace grolk {

int RunTerminalProgram(const std::function<void(Console&)>& program) {
  return RunOnTerminal(STDIN_FILENO, STDOUT_FILENO, program);
}

TimeOfDay LocalTimeOfDayNow() {
  return ReadLocalTimeOfDay(HostSystemCalls());
}

}  // namespace grolk
