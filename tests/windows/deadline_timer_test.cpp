// The one wait of the Windows layer, on the test console's clock and timer.
#include "console/windows/deadline_timer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "fake_console_calls.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;
using testing::FakeConsoleCalls;
using testing::FakeInput;
using testing::KeyRecord;

constexpr DWORD HighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// With a single handle in the list, input can only be reported as index 0.
const std::array<HANDLE, 1> Input{FakeInput};

TEST(DeadlineTimerTest, TakesAHighResolutionTimerWhereThereIsOneAndAnOrdinaryOneElsewhere) {
  FakeConsoleCalls with;
  EXPECT_TRUE(DeadlineTimer(with).high_resolution());
  EXPECT_EQ(with.timers_made, std::vector<DWORD>{HighResolution});

  FakeConsoleCalls without;
  without.has_high_resolution_timer = false;
  EXPECT_FALSE(DeadlineTimer(without).high_resolution());
  // The fake records a timer only once it is made, so a refused high-resolution request leaves no
  // entry and the list holds just the ordinary timer's 0.
  EXPECT_EQ(without.timers_made, std::vector<DWORD>{0});
}

TEST(DeadlineTimerTest, NeverReturnsBeforeTheDeadlineWhenTheTimerFiresEarly) {
  // With -3 ms the first wait ends at 7 ms. The 3 ms left would then fire at once, so the fake
  // fires on time and the second wait ends at 10 ms. With 2 ms, one wait ends at 12 ms.
  for (const Duration lateness : {Duration(-3ms), Duration(0), Duration(2ms)}) {
    SCOPED_TRACE(lateness.count());
    FakeConsoleCalls calls;
    calls.timer_lateness = lateness;
    DeadlineTimer timer(calls);
    const TimePoint deadline = calls.now + 10ms;
    EXPECT_EQ(timer.WaitUntil(Input, deadline), std::nullopt);
    EXPECT_GE(calls.now, deadline);
    // An early timer is started again for what is left; a late one once.
    EXPECT_EQ(calls.timer_waits, lateness < Duration(0) ? 2 : 1);
  }
}

// Both a deadline already past and one equal to the current time are covered. The first call has
// no input and gives no index; the second finds the key and gives 0.
TEST(DeadlineTimerTest, ADeadlinePassedReportsWaitingInputWithoutWaiting) {
  FakeConsoleCalls calls;
  DeadlineTimer timer(calls);
  EXPECT_EQ(timer.WaitUntil(Input, calls.now - 1ms), std::nullopt);
  calls.events.push_back(KeyRecord('A', L'a'));
  EXPECT_EQ(timer.WaitUntil(Input, calls.now), std::optional<std::size_t>(0));
  EXPECT_EQ(calls.timer_waits, 0);
}

TEST(DeadlineTimerTest, InputWaitingEndsTheWaitBeforeTheTimer) {
  FakeConsoleCalls calls;
  DeadlineTimer timer(calls);
  calls.events.push_back(KeyRecord('A', L'a'));
  const TimePoint start = calls.now;
  EXPECT_EQ(timer.WaitUntil(Input, start + 1s), std::optional<std::size_t>(0));
  // The fake clock moves only when a wait reaches the timer, so an unchanged time shows that the
  // input alone ended the wait.
  EXPECT_EQ(calls.now, start);
}

}  // namespace
}  // namespace grolk
