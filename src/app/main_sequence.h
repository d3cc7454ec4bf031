#pragma once

#include "console/console.h"

namespace grolk {

// The program: banner and reading-speed prompt, warning, recital and
// farewell, again on "R" or "r". Never returns: the program ends by
// ExitProgram on any other key.
[[noreturn]] void RunProgram(Console& console);

}  // namespace grolk
