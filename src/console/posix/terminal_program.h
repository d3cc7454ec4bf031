// The program's way onto the POSIX terminal: all that main needs of it.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/time_of_day.h"

namespace grolk {

// Runs `program` on a console over standard input and output and returns
// the exit status; the terminal is in raw mode while it runs and handed
// back as it was on every way out.
int RunTerminalProgram(const std::function<void(Console&)>& program);

// The local time of day from the system's clock, for output without a
// console.
TimeOfDay LocalTimeOfDayNow();

}  // namespace grolk
