// The deadline wait: descriptors, signals and an absolute deadline on the
// monotonic clock, in one wait that never ends before its deadline.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "console/clock_types.h"
#include "console/posix/system_calls.h"

namespace grolk {

// How a wait learns that its entries are ready.
enum class Readiness {
  // Only by watching them.
  Watched,
  // Also by a signal that cuts a sleep short (the keyboard's): a wait of at
  // most DeadlineWait::LongestSignalledSleep only sleeps.
  Signalled,
};

// What ended a wait.
enum class WaitOutcome {
  Ready,        // an entry is ready (its `ready` flag says which)
  Reached,      // the deadline has come, never before it
  Interrupted,  // a signal handler ran first
  Failed,       // the wait itself failed; errno tells why
};

// Waits on descriptors until one is ready, a signal handler runs, or an
// absolute deadline on the monotonic clock comes, as close to it as the
// machine allows. The wait's timeout is taken from the deadline and
// shortened by 1/KernelSlackDivisor, since the kernel adds about that much
// slack to descriptor-wait timeouts whatever the timer slack; what is left
// after it is slept blind, briefly, to the deadline.
//
// The fixed schedule of the delays already absorbs a wake-up that comes
// late by the same amount each time; what still moves a character off its
// beat at the shortest delays is how much the lateness varies. So where the
// kernel's lateness is a sizeable share of a wait, the wait learns how late
// it is woken, wakes that much early and spins the last microseconds; on
// longer waits it only sleeps, keeping the processor idle.
class DeadlineWait {
 public:
  // The longest a waiter is assumed to be woken late.
  static constexpr Duration MaxLateness = std::chrono::microseconds{200};
  // The wait spins only where the learned lateness is more than this
  // fraction (1/n) of the time left: a timer 25–40 µs late spins at
  // 300 µs delays, not at 10 ms ones...
  static constexpr int SpinShareDivisor = 16;
  // ...and never longer than this.
  static constexpr Duration MaxSpin = std::chrono::microseconds{50};
  // The longest wait that can spin at all, since the learned lateness never
  // passes MaxLateness; a longer one only sleeps and learns nothing.
  static constexpr Duration LongestSpinningWait = MaxLateness * SpinShareDivisor;
  // A descriptor wait's timeout is shortened by its 1/n, the kernel's slack.
  static constexpr int KernelSlackDivisor = 1001;
  // The longest rest of a wait slept without watching the descriptors; a
  // longer rest (after an early wake) is waited on them again.
  static constexpr Duration LongestBlindSleep = std::chrono::milliseconds{1};
  // The longest wait on signalled entries that only sleeps: a terminal
  // that hangs up signals nothing, and is noticed by the wait or the write
  // that comes after the sleep.
  static constexpr Duration LongestSignalledSleep = std::chrono::milliseconds{250};

  // Waits through `calls`, and lowers the process's timer slack so that
  // wake-ups come on time.
  explicit DeadlineWait(SystemCalls& calls);
  // Closes the wait set, if one was opened.
  ~DeadlineWait();
  DeadlineWait(const DeadlineWait&) = delete;
  DeadlineWait& operator=(const DeadlineWait&) = delete;

  // Waits until an entry of `entries` is ready (Ready), a signal handler
  // runs (Interrupted) or `deadline` has come (Reached, never before it);
  // without a deadline, without limit. Entries with a negative descriptor
  // are skipped; with none, it is a pure sleep. With a deadline already
  // past it never blocks: Ready when an entry is ready now, else Reached.
  // Entries whose readiness is Signalled are not looked at by a wait that
  // only sleeps.
  WaitOutcome WaitUntil(std::span<WaitEntry> entries, std::optional<TimePoint> deadline,
                        Readiness readiness = Readiness::Watched);
  // The clock's reading when the last wait that returned Reached saw its
  // deadline come; a deadline of TimePoint::min() itself for a look that
  // read no clock.
  TimePoint reached_at() const { return reached_at_; }

 private:
  WaitOutcome WaitFrom(TimePoint now, std::span<WaitEntry> entries, TimePoint deadline, Readiness readiness);
  WaitOutcome WaitWithoutLimit(std::span<WaitEntry> entries);
  WaitOutcome Poll(std::span<WaitEntry> entries);
  WaitOutcome SleepBlind(TimePoint until);
  int WaitOnDescriptors(std::span<WaitEntry> entries, std::optional<Duration> timeout);
  bool SetHolds(std::span<const WaitEntry> entries) const;
  void MakeSet(std::span<const WaitEntry> entries);
  void CloseSet();
  Duration EarlyWake(Duration time_left) const;
  void LearnLateness(Duration lateness);

  // The most entries a wait set holds.
  static constexpr std::size_t MaxSetEntries = 4;
  // The entries of the last wait, kept in a wait set of the system's while
  // the waits ask for the same ones (they do: the keyboard and the signal
  // pipe), so that a wait does not ask each descriptor anew.
  struct WaitSet {
    int fd = -1;
    // False where these entries cannot be in a set: they wait without one.
    bool usable = false;
    bool made = false;
    // True once the system has refused the set's wait.
    bool unsupported = false;
    std::size_t count = 0;
    std::array<WaitEntry, MaxSetEntries> entries{};
  };

  // What every wait reads first, together; the set's entries last.
  SystemCalls& calls_;
  // A low estimate of how late the kernel wakes this process.
  Duration lateness_{0};
  TimePoint reached_at_{};
  WaitSet set_;
};

}  // namespace grolk
