// The one wait of the Windows console layer, until an absolute deadline.
#include "console/windows/deadline_timer.h"

#include <array>
#include <system_error>

namespace grolk {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

constexpr std::size_t MostHandles = 3;

// The timer's steps are 100 ns; the time left is rounded up, so that the
// timer never fires before the deadline on its account.
LONGLONG TimerSteps(Duration left) {
  return static_cast<LONGLONG>((left.count() + 99) / 100);
}

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

}  // namespace

DeadlineTimer::DeadlineTimer(WindowsCalls& calls) : calls_(calls) {
  timer_ = calls_.MakeTimer(CREATE_WAITABLE_TIMER_HIGH_RESOLUTION);
  high_resolution_ = timer_ != nullptr;
  if (timer_ == nullptr) timer_ = calls_.MakeTimer(0);
  if (timer_ == nullptr) ThrowLastError("waitable timer");
}

DeadlineTimer::~DeadlineTimer() { calls_.CloseObject(timer_); }

std::optional<std::size_t> DeadlineTimer::WaitUntil(std::span<const HANDLE> handles,
                                                    std::optional<TimePoint> deadline) {
  if (!deadline) return WaitFor(handles, false, INFINITE);
  TimePoint now = calls_.Now();
  if (now >= *deadline) return WaitFor(handles, false, 0);
  for (;;) {
    if (calls_.StartTimer(timer_, TimerSteps(*deadline - now)) == 0) ThrowLastError("timer");
    if (const std::optional<std::size_t> ready = WaitFor(handles, true, INFINITE)) return ready;
    // A timer that fired early (a coarse one can) is started again for
    // what is left.
    now = calls_.Now();
    if (now >= *deadline) return std::nullopt;
  }
}

// One wait on the handles, and on the timer after them when asked; the
// index of a signalled handle, nothing for the timer or a timeout.
std::optional<std::size_t> DeadlineTimer::WaitFor(std::span<const HANDLE> handles, bool with_timer,
                                                  DWORD timeout) {
  std::array<HANDLE, MostHandles + 1> objects{};
  std::size_t count = 0;
  for (const HANDLE handle : handles) objects.at(count++) = handle;
  if (with_timer) objects.at(count++) = timer_;
  const DWORD result = calls_.WaitForAny(std::span(objects.data(), count), timeout);
  if (result == WAIT_FAILED) ThrowLastError("wait");
  if (result == WAIT_TIMEOUT) return std::nullopt;
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count) ThrowLastError("wait");
  const std::size_t index = result - WAIT_OBJECT_0;
  if (index < handles.size()) return index;
  return std::nullopt;
}

}  // namespace grolk
