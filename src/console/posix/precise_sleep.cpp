// The precise sleeper: absolute deadlines on the monotonic clock.
#include "console/posix/precise_sleep.h"

#include <algorithm>
#include <cerrno>

namespace grolk {

PreciseSleeper::PreciseSleeper(SystemCalls& calls) : calls_(calls) {
  calls_.LowerTimerSlack();
}

SleepOutcome PreciseSleeper::SleepUntil(TimePoint deadline) {
  TimePoint now = calls_.Now();
  if (now >= deadline) return SleepOutcome::Reached;
  if (deadline - now > LongestSpinningSleep) {
    return calls_.SleepUntil(deadline) == EINTR ? SleepOutcome::Interrupted : SleepOutcome::Reached;
  }
  const TimePoint wake = deadline - EarlyWake(deadline - now);
  if (wake > now) {
    if (calls_.SleepUntil(wake) == EINTR) return SleepOutcome::Interrupted;
    now = calls_.Now();
    LearnLateness(now - wake);
  }
  while (now < deadline) now = calls_.Now();
  return SleepOutcome::Reached;
}

// How long before the deadline to wake for a sleep of `time_left`: the
// learned lateness where it is a sizeable share of the sleep, nothing where
// it is not (on long delays the fixed schedule absorbs it, and a spin would
// only cost processor).
Duration PreciseSleeper::EarlyWake(Duration time_left) const {
  if (lateness_ * SpinShareDivisor < time_left) return Duration{0};
  return std::min(lateness_, MaxSpin);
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
