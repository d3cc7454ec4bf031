// The deadline wait against a clock of the test's own: it never ends before
// its deadline, whatever the sleeps and waits under it do.
#include "console/posix/deadline_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <deque>
#include <vector>

#include "test_pipe.h"

namespace grolk {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing::Pipe;

// How the next sleep or descriptor wait ends.
struct Ending {
  enum class Kind {
    OnTime,       // at the moment asked, to the nanosecond
    Late,         // `by` after it
    Early,        // `by` before it, as if it had succeeded
    Interrupted,  // a signal handler ran after `by`
    Invalid,      // fails with EINVAL at once
    Ready,        // the first watched entry is ready after `by`
  };
  Kind kind = Kind::OnTime;
  Duration by{0};
};

// One sleep or wait asked of the system.
struct Asked {
  enum class Call { SleepUntil, Wait };
  Call call;
  // SleepUntil: the moment; Wait: the moment the timeout ends at, if any.
  std::optional<TimePoint> until;
  std::optional<Duration> timeout;
};

// The system calls on a clock that moves only as it is read (a tick each
// time, so that a spin ends) and as the scripted sleeps and waits end.
class FakeClockCalls final : public SystemCalls {
 public:
  static constexpr Duration Tick{10};
  static constexpr TimePoint Start{std::chrono::seconds{1000}};

  // The next sleeps and waits end so, in turn; after them, `usual`.
  void Then(Ending ending) { script_.push_back(ending); }
  void SetUsual(Ending ending) { usual_ = ending; }

  TimePoint time() const { return now_; }
  const std::vector<Asked>& asked() const { return asked_; }
  void ClearAsked() { asked_.clear(); }

  // The longest the clock was read on end without a sleep or a wait.
  Duration longest_spin() const { return longest_spin_; }

  TimePoint Now() override {
    now_ += Tick;
    spin_ += Tick;
    longest_spin_ = std::max(longest_spin_, spin_);
    return now_;
  }

  int SleepUntil(const timespec& deadline) override {
    const TimePoint until = AsTimePoint(deadline);
    asked_.push_back({Asked::Call::SleepUntil, until, std::nullopt});
    spin_ = Duration{0};
    const Ending ending = Next();
    switch (ending.kind) {
      case Ending::Kind::Invalid:
        return EINVAL;
      case Ending::Kind::Interrupted:
        now_ += ending.by;
        return EINTR;
      case Ending::Kind::Ready:
      case Ending::Kind::OnTime:
      case Ending::Kind::Late:
      case Ending::Kind::Early:
        now_ = std::max(now_, Moved(until, ending));
        return 0;
    }
    return 0;
  }

  // Every wait goes through Wait: no wait set.
  int OpenWaitSet() override { return -1; }

  int Wait(std::span<WaitEntry> entries, std::optional<Duration> timeout) override {
    const std::optional<TimePoint> until =
        timeout ? std::optional<TimePoint>(now_ + *timeout) : std::nullopt;
    asked_.push_back({Asked::Call::Wait, until, timeout});
    spin_ = Duration{0};
    for (WaitEntry& entry : entries) entry.ready = false;
    // Without a limit, only a signal ends the wait unless the script says so.
    const Ending ending = until || !script_.empty() ? Next() : Ending{Ending::Kind::Interrupted};
    switch (ending.kind) {
      case Ending::Kind::Invalid:
        errno = EINVAL;
        return -1;
      case Ending::Kind::Interrupted:
        now_ += ending.by;
        errno = EINTR;
        return -1;
      case Ending::Kind::Ready:
        for (WaitEntry& entry : entries) {
          if (entry.fd < 0) continue;
          entry.ready = true;
          now_ += ending.by;
          return 1;
        }
        break;
      case Ending::Kind::OnTime:
      case Ending::Kind::Late:
      case Ending::Kind::Early:
        break;
    }
    if (until) now_ = std::max(now_, Moved(*until, ending));
    return 0;
  }

  void LowerTimerSlack() override {}

 private:
  Ending Next() {
    if (script_.empty()) return usual_;
    const Ending next = script_.front();
    script_.pop_front();
    return next;
  }

  static TimePoint Moved(TimePoint until, const Ending& ending) {
    if (ending.kind == Ending::Kind::Late) return until + ending.by;
    if (ending.kind == Ending::Kind::Early) return until - ending.by;
    return until;
  }

  TimePoint now_ = Start;
  std::deque<Ending> script_;
  Ending usual_;
  std::vector<Asked> asked_;
  Duration spin_{0};
  Duration longest_spin_{0};
};

// A keyboard and a wake-up pipe to wait on; the fake never reads them.
std::array<WaitEntry, 2> Watched() {
  return {{{3, WaitEntry::Interest::Reading}, {4, WaitEntry::Interest::Reading}}};
}

struct WakeCase {
  const char* name;
  std::vector<Ending> endings;
};

TEST(DeadlineWaitTest, NeverReachesItsDeadlineEarlyWhateverTheSleepsDo) {
  const WakeCase cases[] = {
      {"on time", {}},
      {"late", {{Ending::Kind::Late, microseconds{80}}}},
      {"early once", {{Ending::Kind::Early, milliseconds{3}}}},
      {"early again and again",
       {{Ending::Kind::Early, milliseconds{6}}, {Ending::Kind::Early, milliseconds{2}},
        {Ending::Kind::Early, microseconds{500}}, {Ending::Kind::Early, microseconds{1}}}},
      {"the absolute sleep fails", {{Ending::Kind::OnTime}, {Ending::Kind::Invalid}}},
      {"every absolute sleep fails",
       {{Ending::Kind::Early, microseconds{300}}, {Ending::Kind::Invalid}, {Ending::Kind::Early, microseconds{100}},
        {Ending::Kind::Invalid}}},
  };
  for (const Duration delay : {Duration{microseconds{300}}, Duration{milliseconds{10}}}) {
    for (const bool watching : {false, true}) {
      for (const WakeCase& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.name << ", " << delay.count() << " ns"
                                          << (watching ? ", watching" : ", sleeping"));
        FakeClockCalls calls;
        for (const Ending& ending : row.endings) calls.Then(ending);
        DeadlineWait wait(calls);
        std::array<WaitEntry, 2> entries = Watched();
        const TimePoint deadline = calls.Now() + delay;
        const auto watched = watching ? std::span<WaitEntry>(entries) : std::span<WaitEntry>();
        EXPECT_EQ(wait.WaitUntil(watched, deadline), WaitOutcome::Reached);
        EXPECT_GE(calls.time(), deadline);
        // An early wake is slept again, not spun away.
        EXPECT_LE(calls.longest_spin(), DeadlineWait::MaxSpin);
      }
    }
  }
}

TEST(DeadlineWaitTest, TheWaitOnDescriptorsIsShortenedByTheKernelsSlackThenSleptToTheDeadline) {
  FakeClockCalls calls;
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries = Watched();
  const Duration delay = milliseconds{180};
  const TimePoint deadline = calls.Now() + delay;
  EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Reached);
  const std::vector<Asked>& asked = calls.asked();
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0].call, Asked::Call::Wait);
  ASSERT_TRUE(asked[0].timeout);
  // The clock has moved by a few reads since the deadline was set.
  const Duration shortened = delay - delay / DeadlineWait::KernelSlackDivisor;
  EXPECT_NEAR(static_cast<double>(asked[0].timeout->count()), static_cast<double>(shortened.count()), 100.0);
  // A wake at the very start of the kernel's slack leaves a short rest,
  // slept to the deadline itself.
  EXPECT_EQ(asked[1].call, Asked::Call::SleepUntil);
  EXPECT_EQ(asked[1].until, deadline);
}

TEST(DeadlineWaitTest, SignalledEntriesAreSleptPastOnlyOnTheWayToANearDeadline) {
  struct Case {
    Readiness readiness;
    Duration delay;
    Asked::Call first_call;
  };
  const Case cases[] = {
      {Readiness::Signalled, milliseconds{10}, Asked::Call::SleepUntil},
      {Readiness::Signalled, DeadlineWait::LongestSignalledSleep, Asked::Call::SleepUntil},
      // Long enough for a hang-up, which signals nothing, to need noticing.
      {Readiness::Signalled, DeadlineWait::LongestSignalledSleep + milliseconds{1}, Asked::Call::Wait},
      {Readiness::Watched, milliseconds{10}, Asked::Call::Wait},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << (row.readiness == Readiness::Signalled ? "signalled, " : "watched, ")
                                      << row.delay.count() << " ns");
    FakeClockCalls calls;
    DeadlineWait wait(calls);
    std::array<WaitEntry, 2> entries = Watched();
    const TimePoint deadline = calls.Now() + row.delay;
    EXPECT_EQ(wait.WaitUntil(entries, deadline, row.readiness), WaitOutcome::Reached);
    EXPECT_GE(calls.time(), deadline);
    ASSERT_FALSE(calls.asked().empty());
    EXPECT_EQ(calls.asked()[0].call, row.first_call);
  }
  // A poll of signalled entries asks the system nothing: their signal has
  // told already.
  FakeClockCalls calls;
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries = Watched();
  EXPECT_EQ(wait.WaitUntil(entries, TimePoint::min(), Readiness::Signalled), WaitOutcome::Reached);
  EXPECT_TRUE(calls.asked().empty());
}

TEST(DeadlineWaitTest, ALongRestAfterAnEarlyWakeIsWaitedOnTheDescriptorsAgain) {
  FakeClockCalls calls;
  calls.Then({Ending::Kind::Early, milliseconds{40}});
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries = Watched();
  const TimePoint deadline = calls.Now() + milliseconds{180};
  EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Reached);
  ASSERT_GE(calls.asked().size(), 2U);
  EXPECT_EQ(calls.asked()[1].call, Asked::Call::Wait);
  EXPECT_GE(calls.time(), deadline);
}

TEST(DeadlineWaitTest, ASignalInterruptsAndAReadyEntryEndsTheWait) {
  for (const bool watching : {false, true}) {
    SCOPED_TRACE(watching ? "watching" : "sleeping");
    FakeClockCalls calls;
    calls.Then({Ending::Kind::Interrupted, milliseconds{2}});
    DeadlineWait wait(calls);
    std::array<WaitEntry, 2> entries = Watched();
    const auto watched = watching ? std::span<WaitEntry>(entries) : std::span<WaitEntry>();
    const TimePoint deadline = calls.Now() + milliseconds{10};
    EXPECT_EQ(wait.WaitUntil(watched, deadline), WaitOutcome::Interrupted);
    EXPECT_LT(calls.time(), deadline);
  }
  FakeClockCalls calls;
  calls.Then({Ending::Kind::Ready, milliseconds{3}});
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries{{{-1, WaitEntry::Interest::Reading}, {7, WaitEntry::Interest::Reading}}};
  EXPECT_EQ(wait.WaitUntil(entries, calls.Now() + milliseconds{10}), WaitOutcome::Ready);
  EXPECT_TRUE(entries[1].ready);
}

TEST(DeadlineWaitTest, ADeadlineAlreadyPastNeverBlocks) {
  for (const Duration past : {Duration{0}, Duration{milliseconds{5}}}) {
    FakeClockCalls calls;
    DeadlineWait wait(calls);
    // The clock moves on as it is read: a deadline of "now" is past when read.
    const TimePoint deadline = calls.time() - past;
    EXPECT_EQ(wait.WaitUntil({}, deadline), WaitOutcome::Reached);
    EXPECT_TRUE(calls.asked().empty());
    // With descriptors, it looks once without waiting.
    std::array<WaitEntry, 2> entries = Watched();
    EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Reached);
    calls.Then({Ending::Kind::Ready});
    EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Ready);
    ASSERT_EQ(calls.asked().size(), 2U);
    for (const Asked& asked : calls.asked()) EXPECT_EQ(asked.timeout, Duration{0});
  }
}

TEST(DeadlineWaitTest, APollAtTheEarliestMomentReadsNoClock) {
  FakeClockCalls calls;
  DeadlineWait wait(calls);
  const TimePoint before = calls.time();
  std::array<WaitEntry, 2> entries = Watched();
  EXPECT_EQ(wait.WaitUntil(entries, TimePoint::min()), WaitOutcome::Reached);
  EXPECT_EQ(calls.time(), before);
  ASSERT_EQ(calls.asked().size(), 1U);
  EXPECT_EQ(calls.asked()[0].timeout, Duration{0});
}

TEST(DeadlineWaitTest, WithoutADeadlineItWaitsWithoutLimit) {
  FakeClockCalls calls;
  calls.Then({Ending::Kind::Ready, std::chrono::seconds{30}});
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries = Watched();
  EXPECT_EQ(wait.WaitUntil(entries, std::nullopt), WaitOutcome::Ready);
  ASSERT_EQ(calls.asked().size(), 1U);
  EXPECT_EQ(calls.asked()[0].timeout, std::nullopt);
  EXPECT_EQ(wait.WaitUntil({}, std::nullopt), WaitOutcome::Interrupted);
}

TEST(DeadlineWaitTest, AWaitThatCannotSleepFailsRatherThanReachingEarly) {
  FakeClockCalls calls;
  calls.SetUsual({Ending::Kind::Invalid});
  DeadlineWait wait(calls);
  std::array<WaitEntry, 2> entries = Watched();
  const TimePoint deadline = calls.Now() + milliseconds{10};
  EXPECT_EQ(wait.WaitUntil({}, deadline), WaitOutcome::Failed);
  EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Failed);
  EXPECT_LT(calls.time(), deadline);
}

TEST(DeadlineWaitTest, ShortWaitsLearnTheirLatenessAndSpinItLongOnesOnlySleep) {
  FakeClockCalls calls;
  const Duration lateness = microseconds{30};
  calls.SetUsual({Ending::Kind::Late, lateness});
  DeadlineWait wait(calls);
  const Duration short_delay = microseconds{300};
  for (int round = 0; round < 200; ++round) wait.WaitUntil({}, calls.Now() + short_delay);
  calls.ClearAsked();
  TimePoint deadline = calls.Now() + short_delay;
  EXPECT_EQ(wait.WaitUntil({}, deadline), WaitOutcome::Reached);
  ASSERT_EQ(calls.asked().size(), 1U);
  const Duration woken_early = deadline - *calls.asked()[0].until;
  EXPECT_GT(woken_early, Duration{0});
  EXPECT_LE(woken_early, std::min(lateness, DeadlineWait::MaxSpin));
  EXPECT_GE(calls.time(), deadline);

  calls.ClearAsked();
  deadline = calls.Now() + milliseconds{10};
  EXPECT_EQ(wait.WaitUntil({}, deadline), WaitOutcome::Reached);
  ASSERT_EQ(calls.asked().size(), 1U);
  EXPECT_EQ(calls.asked()[0].until, deadline);
}

TEST(DeadlineWaitTest, OnTheSystemsOwnCallsItWaitsForAPipeAndForTheDeadline) {
  const Pipe pipe;
  DeadlineWait wait(HostSystemCalls());
  std::array<WaitEntry, 1> entries{{{pipe.read_fd, WaitEntry::Interest::Reading}}};
  for (const Duration delay : {Duration{microseconds{300}}, Duration{milliseconds{2}}}) {
    const TimePoint deadline = HostSystemCalls().Now() + delay;
    EXPECT_EQ(wait.WaitUntil(entries, deadline), WaitOutcome::Reached);
    EXPECT_GE(HostSystemCalls().Now(), deadline);
  }
  ASSERT_EQ(HostSystemCalls().Write(pipe.write_fd, "k", 1), 1);
  EXPECT_EQ(wait.WaitUntil(entries, HostSystemCalls().Now() + std::chrono::seconds{10}), WaitOutcome::Ready);
  EXPECT_TRUE(entries[0].ready);
}

// A regular file cannot be in a wait set: it is waited on without one, and
// a set is made again for other entries.
TEST(DeadlineWaitTest, EntriesThatCannotBeInAWaitSetWaitWithoutOne) {
  const int file = HostSystemCalls().Open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  const Pipe pipe;
  DeadlineWait wait(HostSystemCalls());
  std::array<WaitEntry, 2> with_file{{{file, WaitEntry::Interest::Reading},
                                      {pipe.read_fd, WaitEntry::Interest::Reading}}};
  EXPECT_EQ(wait.WaitUntil(with_file, HostSystemCalls().Now() + std::chrono::seconds{10}), WaitOutcome::Ready);
  EXPECT_TRUE(with_file[0].ready);
  EXPECT_FALSE(with_file[1].ready);
  std::array<WaitEntry, 2> pipe_only{{{-1, WaitEntry::Interest::Reading},
                                      {pipe.read_fd, WaitEntry::Interest::Reading}}};
  EXPECT_EQ(wait.WaitUntil(pipe_only, HostSystemCalls().Now() + milliseconds{1}), WaitOutcome::Reached);
  ASSERT_EQ(HostSystemCalls().Write(pipe.write_fd, "k", 1), 1);
  EXPECT_EQ(wait.WaitUntil(pipe_only, HostSystemCalls().Now()), WaitOutcome::Ready);
  EXPECT_TRUE(pipe_only[1].ready);
  HostSystemCalls().Close(file);
}

}  // namespace
}  // namespace grolk
