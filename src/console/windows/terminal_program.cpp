// The program's way onto the Windows console: all that main needs of it.
#include "console/windows/terminal_program.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "console/windows/windows_calls.h"
#include "console/windows/windows_platform.h"

namespace grolk {

int RunTerminalProgram(const std::function<void(Console&)>& program) {
  WindowsCalls& calls = HostWindowsCalls();
  return RunOnConsole(calls, calls.GetStandardHandle(STD_INPUT_HANDLE),
                      calls.GetStandardHandle(STD_OUTPUT_HANDLE), program);
}

TimeOfDay LocalTimeOfDayNow() { return ReadLocalTimeOfDay(HostWindowsCalls()); }

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace grolk
