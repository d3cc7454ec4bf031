#include "console/posix/precise_sleep.h"

#include <algorithm>
#include <cerrno>

namespace grolk {

PreciseSleeper::PreciseSleeper(SystemCalls& calls) : calls_(calls) {
  calls_.LowerTimerSlack();
}

SleepOutcome PreciseSleeper::SleepUntil(TimePoint deadline) {
  TimePoint now = MonotonicNow();
  if (now >= deadline) return SleepOutcome::Reached;
  const Duration early = std::min({lateness_, Duration{(deadline - now) / SpinShareDivisor}, MaxSpin});
  const TimePoint wake = deadline - early;
  if (wake > now) {
    if (calls_.SleepUntil(wake) == EINTR) return SleepOutcome::Interrupted;
    now = MonotonicNow();
    LearnLateness(now - wake);
  }
  while (now < deadline) now = MonotonicNow();
  return SleepOutcome::Reached;
}

// Follows a low percentile of the observed lateness: it falls quickly when
// a wake-up comes sooner and rises slowly, so that the spin after an early
// wake stays short.
void PreciseSleeper::LearnLateness(Duration lateness) {
  lateness = std::clamp(lateness, Duration{0}, MaxLateness);
  if (lateness < lateness_) {
    lateness_ -= (lateness_ - lateness) / 4;
  } else {
    lateness_ += (lateness - lateness_) / 32;
  }
}

}  // namespace grolk
