// The time of day as the random source's seed: seconds since midnight.
#include "console/time_of_day.h"

namespace grolk {

float SecondsSinceMidnight(const TimeOfDay& time) {
  const int hundredths =
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
  // Whole hundredths of a day fit a float exactly; one division rounds once.
  return static_cast<float>(hundredths) / 100.0F;
}

}  // namespace grolk
