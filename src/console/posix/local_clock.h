// The local time of day, read from the system's real-time clock.
#pragma once

#include "console/platform.h"
#include "console/posix/system_calls.h"

namespace grolk {

// Reads the local time of day through `calls`, to the hundredth of a
// second; midnight when the system cannot tell it.
TimeOfDay ReadLocalTimeOfDay(SystemCalls& calls);

}  // namespace grolk
