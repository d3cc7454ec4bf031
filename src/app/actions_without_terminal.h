// The actions that need no terminal: help, version, a refusal and --print.
#pragma once

#include <functional>
#include <ostream>

#include "app/command_line.h"
#include "console/time_of_day.h"

namespace grolk {

// Carries out any action but Recite on plain streams, never on the
// terminal, and returns the exit status: 0, 2 for a refusal, 1 when `out`
// could not be written, said on `err` with the reason ("grolk: write error:
// No space left on device"). `read_clock` gives the time of day to seed the
// printed poem from when the command line gave none.
int RunPlainAction(const CommandLine& command_line, std::ostream& out, std::ostream& err,
                   const std::function<TimeOfDay()>& read_clock);

}  // namespace grolk
