// The monotonic clock's moments and durations, as the console uses them.
#pragma once

#include <chrono>

namespace grolk {

// Moments on the monotonic clock; scripted tests make their own.
using MonotonicClock = std::chrono::steady_clock;
using TimePoint = MonotonicClock::time_point;
using Duration = std::chrono::nanoseconds;

}  // namespace grolk
