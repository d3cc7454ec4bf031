// The reading speed's pacing counts and delays: the delay unit, the delays
// after a character and a line, and SpendDelay, which waits them out.
#pragma once

#include <chrono>
#include <cstdint>

#include "console/console.h"

namespace grolk {

// A count of delay units.
using DelayCount = std::int64_t;

// What one delay unit costs: a microsecond of waiting.
constexpr std::chrono::microseconds DelayUnit{1};

// Delay units after every typed character: floor(speed × 300), exactly.
DelayCount CharDelay(float reading_speed);

// Delay units after every poem line: floor(char_delay / 4).
DelayCount LinePause(DelayCount char_delay);

// Waits out `units` delay units, counted from the previous delay's deadline
// (a fixed schedule, so that late wake-ups do not add up); below one unit
// waits not at all.
inline void SpendDelay(Console& console, DelayCount units) {
  if (units < 1) return;
  console.WaitFor(units * DelayUnit);
}

}  // namespace grolk
