// The deadline wait: descriptors, signals and an absolute deadline on the
// monotonic clock, in one wait that never ends before its deadline.
#include "console/posix/deadline_wait.h"

#include <algorithm>
#include <cerrno>

#include "console/posix/descriptor_io.h"
#include "console/posix/signal_relay.h"

namespace grolk {

namespace {

bool Watching(std::span<const WaitEntry> entries) {
  for (const WaitEntry& entry : entries) {
    if (entry.fd >= 0) return true;
  }
  return false;
}

// What the descriptor wait returned, as an outcome; a timeout is Reached,
// which the caller checks against the clock.
WaitOutcome OutcomeOf(int ready) {
  if (ready > 0) return WaitOutcome::Ready;
  if (ready == 0) return WaitOutcome::Reached;
  return ClassifyFailure(errno) == CallFailure::Interrupted ? WaitOutcome::Interrupted : WaitOutcome::Failed;
}

}  // namespace

DeadlineWait::DeadlineWait(SystemCalls& calls) : calls_(calls) {
  calls_.LowerTimerSlack();
}

DeadlineWait::~DeadlineWait() {
  CloseSet();
}

[[gnu::hot]] WaitOutcome DeadlineWait::WaitUntil(std::span<WaitEntry> entries, std::optional<TimePoint> deadline,
                                                 Readiness readiness) {
  if (!deadline) return WaitWithoutLimit(entries);
  // The earliest moment there is, as a poll asks for, has passed without a
  // look at the clock, which the program's every character would read.
  TimePoint now = *deadline == TimePoint::min() ? *deadline : calls_.Now();
  reached_at_ = now;
  // A typed character's wait: signalled entries need no watching, and the
  // wait is too long to learn from, so it is one sleep to the deadline.
  // Anything else that happens is left to the wait below.
  const Duration time_left = *deadline - now;
  if (readiness == Readiness::Signalled && time_left > LongestSpinningWait &&
      time_left <= LongestSignalledSleep && SleepUntilSignalled(calls_, *deadline) == 0) [[likely]] {
    now = calls_.Now();
    reached_at_ = now;
    if (now >= *deadline) [[likely]] return WaitOutcome::Reached;
  }
  return WaitFrom(now, entries, *deadline, readiness);
}

// The wait for every case, from `now` (the clock's last reading).
WaitOutcome DeadlineWait::WaitFrom(TimePoint now, std::span<WaitEntry> entries, TimePoint deadline,
                                   Readiness readiness) {
  const bool watching = Watching(entries) && !(readiness == Readiness::Signalled &&
                                                deadline - now <= LongestSignalledSleep);
  if (now >= deadline) [[unlikely]] return watching ? Poll(entries) : WaitOutcome::Reached;
  // A wait too long to learn from wakes at its deadline.
  const bool learning = deadline - now <= LongestSpinningWait;
  const TimePoint wake = learning ? deadline - EarlyWake(deadline - now) : deadline;
  // Every sleep is checked against the clock, and slept again while it
  // ended early, whatever the call said.
  for (bool first = true; now < wake; first = false) {
    const bool on_entries = watching && (first || wake - now > LongestBlindSleep);
    // On the entries, the timeout is shortened by the kernel's slack, so
    // that the wake comes at its end rather than up to 0.1 % later.
    const Duration timeout = wake - now;
    const WaitOutcome outcome = on_entries
                                    ? OutcomeOf(WaitOnDescriptors(entries, timeout - timeout / KernelSlackDivisor))
                                    : SleepBlind(wake);
    if (outcome != WaitOutcome::Reached) return outcome;
    now = calls_.Now();
    if (first && learning) [[unlikely]] LearnLateness(now - wake);
  }
  // The learned lateness woke it this much early: spin the rest.
  while (now < deadline) [[unlikely]] now = calls_.Now();
  reached_at_ = now;
  return WaitOutcome::Reached;
}

WaitOutcome DeadlineWait::WaitWithoutLimit(std::span<WaitEntry> entries) {
  for (;;) {
    const WaitOutcome outcome = OutcomeOf(WaitOnDescriptors(entries, std::nullopt));
    if (outcome != WaitOutcome::Reached) return outcome;
  }
}

WaitOutcome DeadlineWait::Poll(std::span<WaitEntry> entries) {
  return OutcomeOf(WaitOnDescriptors(entries, Duration{0}));
}

// Sleeps to `until` without watching any descriptor, cut short by a signal
// however close to the sleep's start it comes. Where the absolute sleep
// fails, a relative one takes its place: a failed sleep is never taken for
// the time having come.
WaitOutcome DeadlineWait::SleepBlind(TimePoint until) {
  const int error = SleepUntilSignalled(calls_, until);
  if (error == 0) return WaitOutcome::Reached;
  if (ClassifyFailure(error) == CallFailure::Interrupted) return WaitOutcome::Interrupted;
  return OutcomeOf(calls_.Wait({}, until - calls_.Now()));
}

// Waits on the entries through the wait set where they can be in one, as
// the system's Wait otherwise. Inlined: where the keyboard signals nothing,
// every character's wait comes here.
[[gnu::always_inline]] inline int DeadlineWait::WaitOnDescriptors(std::span<WaitEntry> entries,
                                                                 std::optional<Duration> timeout) {
  if (!set_.unsupported) {
    if (!SetHolds(entries)) MakeSet(entries);
    if (set_.usable) {
      const int ready = calls_.WaitOnSet(set_.fd, entries, timeout);
      if (ready >= 0 || errno != ENOSYS) return ready;
      // A system too old for the set's wait: ask every descriptor from now on.
      CloseSet();
      set_.unsupported = true;
    }
  }
  return calls_.Wait(entries, timeout);
}

// Whether the set was made for these entries (descriptors and interests).
bool DeadlineWait::SetHolds(std::span<const WaitEntry> entries) const {
  if (!set_.made || entries.size() != set_.count) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].fd != set_.entries[i].fd || entries[i].interest != set_.entries[i].interest) return false;
  }
  return true;
}

// Makes the set for these entries; where one cannot be had, remembers that
// they wait without a set.
void DeadlineWait::MakeSet(std::span<const WaitEntry> entries) {
  CloseSet();
  set_.made = true;
  set_.count = entries.size();
  if (entries.size() > MaxSetEntries) return;
  std::copy(entries.begin(), entries.end(), set_.entries.begin());
  set_.fd = calls_.OpenWaitSet();
  if (set_.fd < 0) return;
  set_.usable = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].fd >= 0 && calls_.AddToWaitSet(set_.fd, i, entries[i]) != 0) set_.usable = false;
  }
  if (!set_.usable) {
    calls_.Close(set_.fd);
    set_.fd = -1;
  }
}

void DeadlineWait::CloseSet() {
  if (set_.fd >= 0) calls_.Close(set_.fd);
  set_.fd = -1;
  set_.usable = false;
}

// How long before the deadline to wake for a wait of `time_left`: the
// learned lateness where it is a sizeable share of the wait, nothing where
// it is not (on long delays the fixed schedule absorbs it, and a spin would
// only cost processor).
Duration DeadlineWait::EarlyWake(Duration time_left) const {
  if (lateness_ * SpinShareDivisor < time_left) return Duration{0};
  return std::min(lateness_, MaxSpin);
}

// Follows a low percentile of the observed lateness: it falls quickly when
// a wake-up comes sooner and rises slowly, so that the spin after an early
// wake stays short.
void DeadlineWait::LearnLateness(Duration lateness) {
  lateness = std::clamp(lateness, Duration{0}, MaxLateness);
  if (lateness < lateness_) {
    lateness_ -= (lateness_ - lateness) / 4;
  } else {
    lateness_ += (lateness - lateness_) / 32;
  }
}

}  // namespace grolk
