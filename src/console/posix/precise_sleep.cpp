#include "console/posix/precise_sleep.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace grolk {

namespace {

timespec ToTimespec(TimePoint moment) {
  const auto since_epoch = moment.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::duration_cast<Duration>(since_epoch - seconds).count())};
}

}  // namespace

TimePoint MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec}));
}

PreciseSleeper::PreciseSleeper() {
  // The default slack of 50 µs would be a sixth of the shortest delay.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

SleepOutcome PreciseSleeper::SleepUntil(TimePoint deadline) {
  TimePoint now = MonotonicNow();
  if (now >= deadline) return SleepOutcome::Reached;
  const TimePoint wake = deadline - EarlyWake(deadline - now);
  if (wake > now) {
    const timespec until = ToTimespec(wake);
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
      return SleepOutcome::Interrupted;
    }
    now = MonotonicNow();
    LearnLateness(now - wake);
  }
  while (now < deadline) now = MonotonicNow();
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
