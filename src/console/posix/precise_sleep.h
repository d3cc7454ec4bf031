// The precise sleeper: absolute deadlines on the monotonic clock.
#pragma once

#include "console/clock_types.h"
#include "console/posix/system_calls.h"

namespace grolk {

// How a sleep ended.
enum class SleepOutcome { Reached, Interrupted };

// Sleeps on the monotonic clock to an absolute deadline, as close to it as
// the machine allows. The fixed schedule of the delays already absorbs a
// wake-up that comes late by the same amount each time; what still moves a
// character off its beat at the shortest delays is how much the lateness
// varies. So where the kernel's lateness is a sizeable share of a sleep, the
// sleeper learns how late it is woken, wakes that much early and spins the
// last microseconds, never returning before the deadline; on longer sleeps it
// only sleeps, keeping the processor idle.
class PreciseSleeper {
 public:
  // The longest a sleeper is assumed to be woken late.
  static constexpr Duration MaxLateness = std::chrono::microseconds{200};
  // The sleeper spins only where the learned lateness is more than this
  // fraction (1/n) of the time left to sleep: a timer 25–40 µs late spins at
  // 300 µs delays, not at 10 ms ones...
  static constexpr int SpinShareDivisor = 16;
  // ...and never longer than this.
  static constexpr Duration MaxSpin = std::chrono::microseconds{50};
  // The longest sleep that can spin at all, since the learned lateness never
  // passes MaxLateness; a longer one only sleeps and learns nothing.
  static constexpr Duration LongestSpinningSleep = MaxLateness * SpinShareDivisor;

  // Sleeps through `calls`, and lowers the process's timer slack so that
  // wake-ups come on time.
  explicit PreciseSleeper(SystemCalls& calls);

  // Sleeps until `deadline`. Returns Interrupted, before the deadline, when
  // a signal handler ran; Reached otherwise, never before the deadline.
  SleepOutcome SleepUntil(TimePoint deadline);

 private:
  Duration EarlyWake(Duration time_left) const;
  void LearnLateness(Duration lateness);

  SystemCalls& calls_;
  // A low estimate of how late the kernel wakes this process.
  Duration lateness_{0};
};

}  // namespace grolk
