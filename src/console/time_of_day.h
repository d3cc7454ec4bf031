// The local time of day, and its reading as the random source's seed.
#pragma once

namespace grolk {

// The local time of day, to the hundredth of a second.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The time of day in seconds since midnight, with its hundredths, held in
// single precision: 12:34:56.78 gives 45296.78125.
float SecondsSinceMidnight(const TimeOfDay& time);

}  // namespace grolk
