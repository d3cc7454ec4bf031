// The local time of day, read from the system's real-time clock.
#include "console/posix/local_clock.h"

#include <time.h>

namespace grolk {

TimeOfDay ReadLocalTimeOfDay(SystemCalls& calls) {
  timespec now{};
  tm local{};
  if (calls.LocalTime(now, local) != 0) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace grolk
