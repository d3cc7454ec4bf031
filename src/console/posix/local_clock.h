// The local time of day, read from the system's real-time clock.
#pragma once

#include "console/platform.h"

namespace grolk {

// Reads the local time of day, to the hundredth of a second.
TimeOfDay ReadLocalTimeOfDay();

}  // namespace grolk
