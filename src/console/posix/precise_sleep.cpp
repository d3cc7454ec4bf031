#include "console/posix/precise_sleep.h"

#include <sys/prctl.h>
#include <time.h>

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
  const timespec until = ToTimespec(deadline);
  // A deadline already passed returns at once.
  if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    return SleepOutcome::Interrupted;
  }
  return SleepOutcome::Reached;
}

}  // namespace grolk
