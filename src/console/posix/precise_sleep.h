#pragma once

#include "console/clock_types.h"

namespace grolk {

// How a sleep ended.
enum class SleepOutcome { Reached, Interrupted };

// Sleeps on the monotonic clock to an absolute deadline, with the process's
// timer slack lowered so that the kernel wakes it as close to the deadline
// as the machine allows. It never spins: where a wake-up comes late, the
// delays' fixed schedule makes up for it in the next delay.
class PreciseSleeper {
 public:
  // Lowers the process's timer slack so that wake-ups come on time.
  PreciseSleeper();

  // Sleeps until `deadline`. Returns Interrupted, before the deadline, when
  // a signal handler ran; Reached otherwise, never before the deadline.
  SleepOutcome SleepUntil(TimePoint deadline);
};

// The monotonic clock (CLOCK_MONOTONIC, the clock steady_clock reads).
TimePoint MonotonicNow();

}  // namespace grolk
