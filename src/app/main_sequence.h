// The main sequence: banner and prompt, warning, recital, farewell, again.
#pragma once

#include <functional>

#include "app/program_options.h"
#include "console/console.h"

namespace grolk {

// Told at the first pass's farewell the reading speed and the seed that
// pass ran with, so that a front end can offer its poem again.
using FarewellObserver = std::function<void(float reading_speed, float seed)>;

// The program: banner and reading-speed prompt, warning, recital and
// farewell, again on "R" or "r"; the first pass starts at the warning when
// the options give its speed. Never returns: the program ends by
// ExitProgram on any other key.
[[noreturn]] void RunProgram(Console& console, const ProgramOptions& options,
                             const FarewellObserver& on_first_farewell = {});

}  // namespace grolk
