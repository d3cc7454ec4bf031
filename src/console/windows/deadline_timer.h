// The one wait of the Windows console layer: for handles, until an
// absolute deadline on the monotonic clock.
#pragma once

#include <optional>
#include <span>

#include "console/clock_types.h"
#include "console/windows/windows_calls.h"

namespace grolk {

// A waitable timer, of high resolution where the system has one and an
// ordinary one elsewhere, waited on together with the caller's handles.
class DeadlineTimer {
 public:
  // Throws std::system_error when the system gives no timer at all.
  explicit DeadlineTimer(WindowsCalls& calls);
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  // True when the timer is of high resolution.
  bool high_resolution() const { return high_resolution_; }

  // Waits until one of `handles` (at most three) is signalled, or until
  // `deadline` (none: without limit). Returns the signalled handle's index,
  // or nothing once the deadline has come, never before it. With a deadline
  // already past it does not block, and reports a handle already
  // signalled. Throws std::system_error when the wait fails.
  std::optional<std::size_t> WaitUntil(std::span<const HANDLE> handles,
                                       std::optional<TimePoint> deadline);

 private:
  std::optional<std::size_t> WaitFor(std::span<const HANDLE> handles, bool with_timer,
                                     DWORD timeout);

  WindowsCalls& calls_;
  HANDLE timer_ = nullptr;
  bool high_resolution_ = false;
};

}  // namespace grolk
