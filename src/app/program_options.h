// What the command line (or the page's parameters) changes in the program.
#pragma once

#include <optional>

#include "console/time_of_day.h"

namespace grolk {

// What the command line changes in the program's passes.
struct ProgramOptions {
  // The first pass's reading speed (1..600): its banner and prompt are skipped.
  std::optional<float> reading_speed;
  // The time of day read whenever the random source is seeded.
  std::optional<TimeOfDay> seed_time;
};

}  // namespace grolk
