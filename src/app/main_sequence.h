// The main sequence: banner and prompt, warning, recital, farewell, again.
#pragma once

#include <functional>
#include <optional>

#include "console/console.h"

namespace grolk {

// What the command line changes in the program's passes.
struct ProgramOptions {
  // The first pass's reading speed (1..600): its banner and prompt are skipped.
  std::optional<float> reading_speed;
  // The time of day read whenever the random source is seeded.
  std::optional<TimeOfDay> seed_time;
};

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
