// The program run on the Windows console: the Windows platform behind the
// Console.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/windows/windows_calls.h"

namespace grolk {

// Runs `program` on a console over the given input and output handles,
// making every call through `calls`, and returns the exit status. The
// console is put into raw input and VT output while the program runs, and
// its modes and code page restored on every way out.
int RunOnConsole(WindowsCalls& calls, HANDLE input, HANDLE output,
                 const std::function<void(Console&)>& program);

// The local time of day, to the hundredth of a second.
TimeOfDay ReadLocalTimeOfDay(WindowsCalls& calls);

}  // namespace grolk
