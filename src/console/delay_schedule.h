// The fixed schedule that consecutive delays keep, like a metronome.
#pragma once

#include <optional>

#include "console/clock_types.h"

namespace grolk {

// Hands out the deadlines of consecutive delays. Each deadline counts from
// the one before, not from the moment the delay is asked for, so that a
// sleeper woken late makes up for it in the next delay and the lateness never
// adds up. A caller more than one whole interval behind (or, if longer,
// than the longest catch-up it is given) starts the schedule again from now
// instead of catching up with a burst.
class DelaySchedule {
 public:
  explicit DelaySchedule(Duration longest_catch_up = Duration::zero())
      : longest_catch_up_(longest_catch_up) {}

  // The deadline of a delay of `interval` asked for at `now`, remembered as
  // the point the next delay counts from. Never before `now`.
  TimePoint NextDeadline(TimePoint now, Duration interval);

 private:
  Duration longest_catch_up_;
  std::optional<TimePoint> last_deadline_;
};

}  // namespace grolk
