// Tests of the reading-speed prompt, the pacing counts and the delays' schedule.
#include "pacing/delays.h"
#include "pacing/reading_speed.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "console/delay_schedule.h"
#include "recital/type_out.h"
#include "scripted_platform.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;

// Checks how an entered reading speed becomes delay counts, and how those counts become deadlines
// on a scripted platform's clock. The prompt tests queue their keys before asking, so each answer
// is already waiting. The schedule tests feed in late wake-ups and compare the deadlines or write
// times that result, which shows whether lateness adds up or is made good.
struct SpeedCase {
  std::string entry;
  float speed;
  DelayCount char_delay;
  DelayCount line_pause;
};

class AcceptedSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(AcceptedSpeedTest, GivesTheExactPacingCounts) {
  testing::ScriptedConsole scripted;
  scripted.platform.Type(GetParam().entry + "\r");
  const float speed = AskReadingSpeed(scripted.console);
  // Exact float comparison is intended: the row holds the nearest single-precision value of the
  // entry, and the counts below depend on it.
  EXPECT_EQ(speed, GetParam().speed);
  EXPECT_EQ(CharDelay(speed), GetParam().char_delay);
  // The pause is a quarter of the character delay, rounded down: speed 1.5 gives 450, and 450 / 4
  // = 112.5 gives 112.
  EXPECT_EQ(LinePause(CharDelay(speed)), GetParam().line_pause);
}

INSTANTIATE_TEST_SUITE_P(Entries, AcceptedSpeedTest,
                         ::testing::Values(SpeedCase{"1", 1.0F, 300, 75},
                                           SpeedCase{"35", 35.0F, 10500, 2625},
                                           SpeedCase{"600", 600.0F, 180000, 45000},
                                           SpeedCase{"1.5", 1.5F, 450, 112},
                                           // Held as 1.29999995..., so just below 390.
                                           SpeedCase{"1.3", 1.3F, 389, 97},
                                           SpeedCase{"2.3", 2.3F, 689, 172},
                                           // The nearest single-precision value is 600.
                                           SpeedCase{"600.00001", 600.0F, 180000, 45000}));

class RefusedSpeedTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedSpeedTest, IsRefusedAndTheNextPromptFollowsTheMessage) {
  testing::ScriptedConsole scripted;
  // The second entry is valid so that the prompt, which repeats after a refusal, can return.
  scripted.platform.Type(GetParam() + "\r" + "7\r");
  EXPECT_EQ(AskReadingSpeed(scripted.console), 7.0F);
  // Row text leaves off trailing blanks, so after an empty entry the prompt shows without its
  // space.
  const std::string entry_row = GetParam().empty() ? "?" : "? " + GetParam();
  EXPECT_EQ(scripted.Rows(), (std::vector<std::string>{entry_row, "Out of range. Try again...? 7"}));
}

// Single-precision values near 600 lie about 0.00006 apart, so 600.001 stays above the limit,
// while 600.00001 in the accepted list rounds onto it.
INSTANTIATE_TEST_SUITE_P(Entries, RefusedSpeedTest,
                         ::testing::Values("0.999", "600.001", "0", "-5", "", "1e3"));

TEST(SpendDelay, WaitsOneMicrosecondPerUnitAndNothingBelowOne) {
  testing::ScriptedConsole scripted;
  SpendDelay(scripted.console, 10500);
  SpendDelay(scripted.console, 0);
  SpendDelay(scripted.console, -3);
  EXPECT_EQ(scripted.platform.Elapsed(), 10500us);
  // The zero and negative counts must not even log a delay, so only the first call leaves an
  // event.
  ASSERT_EQ(scripted.log.size(), 1U);
  EXPECT_EQ(scripted.log[0].kind, ConsoleEvent::Kind::Delay);
}

TEST(SpendDelay, ReadsNoKeyWhileItWaits) {
  testing::ScriptedConsole scripted;
  // The key arrives 1 ms into a delay of 180 ms, and must still be there for the poll after it.
  scripted.platform.TypeAfter(1ms, "\x1b");
  SpendDelay(scripted.console, 180000);
  for (const auto& event : scripted.log) EXPECT_NE(event.kind, ConsoleEvent::Kind::Poll);
  EXPECT_EQ(scripted.console.PollKey(), "\x1b");
}

// Consecutive delays, how late the sleeps wake, and where their deadlines
// must fall, all in microseconds from the first delay.
struct ScheduleCase {
  std::string name;
  std::vector<DelayCount> delays;
  // Entry n is how far past its deadline the n-th sleep wakes.
  std::vector<Duration> lateness;
  std::vector<Duration> deadlines;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a failing row by
// name.
void PrintTo(const ScheduleCase& schedule, std::ostream* out) {
  *out << schedule.name;
}

class DelayScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(DelayScheduleTest, EachDeadlineCountsFromThePreviousOne) {
  testing::ScriptedConsole scripted;
  scripted.platform.WakeLateBy(GetParam().lateness);
  for (const DelayCount units : GetParam().delays) SpendDelay(scripted.console, units);
  EXPECT_EQ(scripted.platform.deadlines_reached(), GetParam().deadlines);
}

// A deadline follows the previous deadline unless the clock is already further past that one than
// the coming delay is long. With lateness 301, the first sleep wakes at 601, which is 301 past 300
// and too far, so the next deadline is 601 + 300 = 901. Waking 40 late at 941 is within the limit,
// so the third is 901 + 300 = 1201.
INSTANTIATE_TEST_SUITE_P(
    Delays, DelayScheduleTest,
    ::testing::Values(
        ScheduleCase{"LatenessIsAbsorbed", {300, 300, 300, 300}, {40us, 25us, 40us}, {300us, 600us, 900us, 1200us}},
        // The warning screen's idle, a character and the pause after a line.
        ScheduleCase{"EveryKindOfDelayKeepsTheSchedule",
                     {10500, 300, 75, 300},
                     {40us, 40us, 40us},
                     {10500us, 10800us, 10875us, 11175us}},
        ScheduleCase{"OneWholeIntervalBehindStillCatchesUp", {300, 300, 300}, {300us}, {300us, 600us, 900us}},
        ScheduleCase{"MoreThanOneIntervalBehindStartsAgainFromNow",
                     {300, 300, 300},
                     {301us, 40us},
                     {300us, 901us, 1201us}},
        ScheduleCase{"ASuspendStartsAgainFromNow",
                     {300, 300, 300, 300},
                     {0us, 5000us},
                     {300us, 600us, 5900us, 6200us}},
        // Behind by less than the last delay but more than the coming one.
        ScheduleCase{"TheComingDelaySetsHowFarBehindIsTooFar",
                     {300, 75, 300},
                     {100us},
                     {300us, 475us, 775us}}),
    [](const auto& row) { return row.param.name; });

// A platform whose waits end up to a frame late makes the time up within
// its longest catch-up, and starts again from now beyond it.
TEST(DelaySchedule, ALongestCatchUpMakesUpAStallUpToItsLength) {
  DelaySchedule schedule(16ms);
  const TimePoint start{};
  EXPECT_EQ(schedule.NextDeadline(start, 300us), start + 300us);
  // Exactly 16000 us past the deadline at 300 is still within the limit, so the schedule returns
  // 600, a time already gone by.
  EXPECT_EQ(schedule.NextDeadline(start + 16300us, 300us), start + 600us);
  // Now the last deadline is 600, and 16700 is 16100 us past it, so the count restarts from the
  // clock.
  EXPECT_EQ(schedule.NextDeadline(start + 16700us, 300us), start + 16700us + 300us);
}

TEST(DelaySchedule, TheNthCharacterOfALineIsDueNIntervalsAfterItsStart) {
  testing::ScriptedConsole scripted;
  std::vector<Duration> written_at;
  scripted.on_event = [&](const ConsoleEvent& event) {
    if (event.kind == ConsoleEvent::Kind::Write) written_at.push_back(scripted.platform.Elapsed());
  };
  scripted.platform.WakeLateBy({40us, 40us, 40us, 40us});
  TypeOut(scripted.console, "abcd", "\x1b", 300);
  // Each sleep wakes 40 us late, yet the writes stay 300 us apart after the first; lateness that
  // added up would give 340, 680, 1020.
  EXPECT_EQ(written_at, (std::vector<Duration>{0us, 340us, 640us, 940us}));
  EXPECT_EQ(scripted.platform.Elapsed(), 1240us);
}

}  // namespace
}  // namespace grolk
