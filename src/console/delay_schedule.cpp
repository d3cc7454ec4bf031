// The fixed schedule that consecutive delays keep.
#include "console/delay_schedule.h"

namespace grolk {

TimePoint DelaySchedule::NextDeadline(TimePoint now, Duration interval) {
  // Up to one interval behind, the deadline one interval after the last one
  // still lies ahead; further behind (a suspend, a slow terminal) it would
  // not, and the delays after it would be skipped in a burst.
  const bool on_schedule = last_deadline_ && now - *last_deadline_ <= interval;
  const TimePoint deadline = on_schedule ? *last_deadline_ + interval : now + interval;
  last_deadline_ = deadline;
  return deadline;
}

}  // namespace grolk
