#pragma once

#include "console/clock_types.h"

namespace grolk {

// How a sleep ended.
enum class SleepOutcome { Reached, Interrupted };

// Sleeps on the monotonic clock to an absolute deadline, as close to it as
// the machine allows. The kernel wakes a sleeper somewhat late; the sleeper
// learns how late and wakes that much early, then spins the last few
// microseconds, so that it never returns before the deadline and rarely much
// after it. The spin is capped at a small share of each delay to keep the
// processor idle. The fixed schedule of the delays already absorbs a wake-up
// that comes late by the same amount each time; the spin narrows how much
// the lateness varies, which is what still moves a character off its beat
// at the shortest delays.
class PreciseSleeper {
 public:
  // The longest a sleeper is assumed to be woken late.
  static constexpr Duration MaxLateness = std::chrono::microseconds{200};
  // The spin is at most this fraction (1/n) of the time left to sleep...
  static constexpr int SpinShareDivisor = 8;
  // ...and never longer than this. Both bounds are wide enough for a timer
  // that wakes 25–40 µs late to spin at 300 µs delays; on long delays a
  // wake-up a little late is a tiny share of the delay, and spinning would
  // only cost processor.
  static constexpr Duration MaxSpin = std::chrono::microseconds{50};

  // Lowers the process's timer slack so that wake-ups come on time.
  PreciseSleeper();

  // Sleeps until `deadline`. Returns Interrupted, before the deadline, when
  // a signal handler ran; Reached otherwise, never before the deadline.
  SleepOutcome SleepUntil(TimePoint deadline);

 private:
  void LearnLateness(Duration lateness);

  // A low estimate of how late the kernel wakes this process.
  Duration lateness_{0};
};

// The monotonic clock (CLOCK_MONOTONIC, the clock steady_clock reads).
TimePoint MonotonicNow();

}  // namespace grolk
