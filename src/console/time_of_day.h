// The time of day as the random source's seed: seconds since midnight.
#pragma once

#include "console/platform.h"

namespace grolk {

// The time of day in seconds since midnight, with its hundredths, held in
// single precision: 12:34:56.78 gives 45296.78125.
float SecondsSinceMidnight(const TimeOfDay& time);

}  // namespace grolk
