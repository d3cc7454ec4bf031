// The program run on the Windows console: the Windows platform behind the
// Console.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/windows/windows_calls.h"

namespace grolk {

// Runs `program` on a console over the process's standard input and output,
// and returns the exit status. The console is put into raw input and VT
// output while the program runs, and its modes and code page restored on
// every way out.
int RunOnConsole(const std::function<void(Console&)>& program);

// The same over the given handles, making every call through `calls`.
int RunOnConsole(WindowsCalls& calls, HANDLE input, HANDLE output,
                 const std::function<void(Console&)>& program);

// Standard output and error written as they are, "\n" never made "\r\n".
void UseBinaryStandardStreams();

// The local time of day, to the hundredth of a second.
TimeOfDay ReadLocalTimeOfDay(WindowsCalls& calls);

}  // namespace grolk
