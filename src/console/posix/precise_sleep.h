#pragma once

#include "console/clock_types.h"
#include "console/posix/system_calls.h"

namespace grolk {

// How a sleep ended.
enum class SleepOutcome { Reached, Interrupted };

// Sleeps on the monotonic clock to an absolute deadline, as close to it as
// the machine allows. The kernel wakes a sleeper somewhat late; the sleeper
// learns how late and wakes that much early, then spins the last few
// microseconds, so that it never returns before the deadline and rarely much
// after it. The spin is capped at a small share of each delay to keep the
// processor idle.
class PreciseSleeper {
 public:
  // The longest a sleeper is assumed to be woken late.
  static constexpr Duration MaxLateness = std::chrono::microseconds{200};
  // The spin is at most this fraction (1/n) of the time left to sleep...
  static constexpr int SpinShareDivisor = 32;
  // ...and never longer than this: on long delays a wake-up a little late
  // is a tiny share of the delay, and spinning would only cost processor.
  static constexpr Duration MaxSpin = std::chrono::microseconds{10};

  // Sleeps through `calls`, and lowers the process's timer slack so that
  // wake-ups come on time.
  explicit PreciseSleeper(SystemCalls& calls);

  // Sleeps until `deadline`. Returns Interrupted, before the deadline, when
  // a signal handler ran; Reached otherwise, never before the deadline.
  SleepOutcome SleepUntil(TimePoint deadline);

 private:
  void LearnLateness(Duration lateness);

  SystemCalls& calls_;
  // A low estimate of how late the kernel wakes this process.
  Duration lateness_{0};
};

}  // namespace grolk
