// The fixed schedule that consecutive delays keep.
#include "console/delay_schedule.h"

#include <algorithm>

namespace grolk {

[[gnu::hot]] TimePoint DelaySchedule::NextDeadline(TimePoint now, Duration interval) {
  // Up to one interval behind, the deadline one interval after the last one
  // still lies ahead; further behind (a suspend, a slow terminal) it would
  // not, and the delays after it would be skipped in a burst, which only
  // a platform whose waits end late on purpose (a frame's worth) allows.
  const bool on_schedule =
      last_deadline_ && now - *last_deadline_ <= std::max(interval, longest_catch_up_);
  const TimePoint deadline = on_schedule ? *last_deadline_ + interval : now + interval;
  last_deadline_ = deadline;
  return deadline;
}

}  // namespace grolk
