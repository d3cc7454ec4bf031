// Tests of the main sequence on the scripted console.
#include "app/main_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pacing/delays.h"
#include "pacing/reading_speed.h"
#include "scripted_platform.h"
#include "seeded_poem.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;
using Kind = ConsoleEvent::Kind;

// A std::string rather than a literal, so that Esc + Esc and "35\r" + Esc concatenate.
const std::string Esc = "\x1b";
// The banner's rows above the hint line. The hint is kept apart because the prompt is written on
// its row, and the tests add the "?" to it.
const std::vector<std::string> Banner = {
    "GROLK POETRY GENERATOR FOR PC-DOS/MS-DOS",
    "(Written by the Grolk developers, December 2026)",
    "",
    "Select a number between 1 and 600 to regulate reading speed",
};
constexpr std::string_view Hint =
    "(1 for PC/XT, around 35 for a 486 and up to 600 for a Pentium II CPU)";
// The farewell as the last four rows of the screen, its leading empty row included. Its last line,
// Farewell[3], also marks the end of a pass when the transcript is searched.
const std::vector<std::string> Farewell = {
    "",
    "I hope you survived the Grolk Poetry!",
    "",
    "Select (R) to Restart or any other key to end...",
};

class MainSequenceTest : public ::testing::Test {
 protected:
  // Runs the whole program on the scripted console and gives its exit status. The script must lead
  // to an exit, by a key at the farewell or by the end of input, since the main sequence otherwise
  // goes on to another pass.
  int Run(const ProgramOptions& options = {}, const FarewellObserver& on_first_farewell = {}) {
    return testing::RunUntilExit(scripted_.console, [&](Console& console) {
      RunProgram(console, options, on_first_farewell);
    });
  }
  std::vector<std::string> Rows() const { return scripted_.Rows(); }
  // The rows from the first warning line down, as they stand at the end.
  std::vector<std::string> LastRows(std::size_t count) const {
    // The count is capped at the number of rows, so that a screen with too few rows fails the
    // comparison instead of reading before the first row.
    const auto rows = Rows();
    return {rows.end() - static_cast<std::ptrdiff_t>(std::min(count, rows.size())), rows.end()};
  }
  std::ptrdiff_t CountOf(Kind kind) const {
    return std::count_if(scripted_.log.begin(), scripted_.log.end(),
                         [kind](const ConsoleEvent& event) { return event.kind == kind; });
  }

  testing::ScriptedConsole scripted_;
};

// With nothing scripted, the input ends as soon as the prompt waits for a key, which leaves the
// first screen as it stood.
TEST_F(MainSequenceTest, ShowsTheBannerWithThePromptOnTheHintLine) {
  scripted_.platform.EndInputAfterScript();
  EXPECT_EQ(Run(), 0);
  auto expected = Banner;
  expected.push_back(std::string(Hint) + "?");
  EXPECT_EQ(Rows(), expected);
  // The banner fills rows 1 to 4, so the hint is on row 5. Columns count from 1: after the hint
  // come "?" and a blank, which puts the cursor at its length plus 3. The blank does not show in
  // Rows().
  EXPECT_EQ(scripted_.screen().cursor(), (ScreenPosition{5, static_cast<int>(Hint.size()) + 3}));
}

// The 0 lies below the lowest speed, so the prompt asks again and takes 35. The two clears are
// those of the prompt and of the warning; the refused entry adds none.
TEST_F(MainSequenceTest, APassEndsOnAnyKeyButRWithStatusZero) {
  scripted_.platform.Type("0\r35\r");
  scripted_.platform.TypeAfter(1s, Esc);
  scripted_.platform.TypeAfter(2s, "q");
  EXPECT_EQ(Run(), 0);
  const auto rows = Rows();
  EXPECT_EQ(rows[0], "(Note: Reading Grolk poetry is known to cause insanity!)");
  EXPECT_EQ(rows[1], "(Press ESC to stop the torture!)");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "Ahem... *clears throat*");
  EXPECT_EQ(LastRows(4), Farewell);
  // The line of the last farewell row is ended before the program exits, so whatever follows
  // starts at the left edge.
  EXPECT_EQ(scripted_.screen().cursor().column, 1);
  EXPECT_EQ(CountOf(Kind::Clear), 2);
}

TEST_F(MainSequenceTest, TheWarningScreenIdlesForOneCharDelayBeforeTheRecital) {
  scripted_.platform.Type("35\r" + Esc);
  scripted_.platform.TypeAfter(30ms, " x");  // stops the opening line, then ends
  EXPECT_EQ(Run(), 0);
  const auto warning_end = std::find_if(scripted_.log.begin(), scripted_.log.end(), [](const auto& e) {
    return e.kind == Kind::Write && e.text == "(Press ESC to stop the torture!)";
  });
  // The search below starts one past this event, which would be out of bounds had the warning not
  // been found.
  ASSERT_NE(warning_end, scripted_.log.end());
  // The recital writes one character at a time, so "A" alone is the start of "Ahem...".
  const auto first_character = std::find_if(warning_end + 1, scripted_.log.end(), [](const auto& e) {
    return e.kind == Kind::Write && e.text == "A";
  });
  std::vector<ConsoleEvent> between(warning_end + 1, first_character);
  // The whole list is compared, so a second delay or any other logged event in between fails the
  // test too. At speed 35 the one delay is 10.5 ms.
  EXPECT_EQ(between, (std::vector<ConsoleEvent>{{Kind::LineEnd, "", {}},
                                                {Kind::LineEnd, "", {}},
                                                {Kind::Delay, "", 10500us}}));
}

// "R35\r" arrives in one go: the farewell takes only the R, and the rest must stay queued for the
// second prompt. A discard of waiting keys between the passes would break this.
TEST_F(MainSequenceTest, RestartWithTypedAheadKeysStartsTheNextPassWithTheEntry) {
  scripted_.platform.Type("35\r");
  scripted_.platform.TypeAfter(1s, Esc);
  scripted_.platform.TypeAfter(2s, "R35\r");
  scripted_.platform.TypeAfter(3s, Esc);
  scripted_.platform.TypeAfter(4s, "\x1b[A");  // a cursor key ends the program
  EXPECT_EQ(Run(), 0);
  const std::string& transcript = scripted_.transcript();
  // The search starts at the first farewell, which skips the first pass's banner. If there was no
  // farewell, the inner search gives npos and so does the outer one, which the next line catches.
  const auto second_banner = transcript.find(Banner[0], transcript.find(Farewell[3]));
  ASSERT_NE(second_banner, std::string::npos);
  EXPECT_NE(transcript.find(std::string(Hint) + "? 35\n", second_banner), std::string::npos);
  EXPECT_EQ(CountOf(Kind::Clear), 4);
  EXPECT_EQ(LastRows(4), Farewell);
}

// The first ESC stops the recital and the second is already there as the farewell's key. One
// second goes by before they arrive, so less than 100 ms is left for everything else.
TEST_F(MainSequenceTest, ASecondEscWaitingAtTheFarewellEndsTheProgramAtOnce) {
  scripted_.platform.Type("35\r");
  scripted_.platform.TypeAfter(1s, Esc + Esc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(LastRows(4), Farewell);
  EXPECT_LT(scripted_.platform.Elapsed(), 1100ms);
}

// The option holds for the first pass alone: after the R the program asks for a speed again.
TEST_F(MainSequenceTest, TheSpeedOptionSkipsTheFirstBannerAndPromptOnly) {
  scripted_.platform.TypeAfter(1s, Esc);
  scripted_.platform.TypeAfter(2s, "R");
  scripted_.platform.EndInputAfterScript();  // the second prompt waits in vain
  EXPECT_EQ(Run({.reading_speed = 35.0F, .seed_time = {}}), 0);
  const std::string& transcript = scripted_.transcript();
  EXPECT_TRUE(transcript.starts_with("(Note: Reading Grolk poetry is known to cause insanity!)\n"))
      << transcript.substr(0, 80);
  // The first banner in the whole transcript stands directly after the first farewell, the 1 being
  // the line break between them. That also shows that no banner came before the first pass.
  EXPECT_EQ(transcript.find(Banner[0]), transcript.find(Farewell[3]) + Farewell[3].size() + 1);
  EXPECT_EQ(Rows().back(), std::string(Hint) + "?");
  // One clear for the first pass's warning and one for the second pass's prompt.
  EXPECT_EQ(CountOf(Kind::Clear), 2);
}

// The second pass runs at speed 100 and reaches its own farewell, yet the observer is called once.
// The lower-case r restarts just as R does.
TEST_F(MainSequenceTest, OnlyTheFirstFarewellTellsItsSpeedAndSeed) {
  scripted_.platform.SetTimeOfDay({12, 34, 56, 78});
  scripted_.platform.Type("35\r");
  scripted_.platform.TypeAfter(1s, Esc);
  scripted_.platform.TypeAfter(2s, "r100\r");
  scripted_.platform.TypeAfter(3s, Esc);
  scripted_.platform.TypeAfter(4s, "q");
  struct Told {
    float reading_speed;
    float seed;
  };
  std::vector<Told> told;
  const auto tell = [&](float reading_speed, float seed) { told.push_back({reading_speed, seed}); };
  EXPECT_EQ(Run({}, tell), 0);
  EXPECT_EQ(CountOf(Kind::Clear), 4);  // two passes, each with its prompt and its warning
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0].reading_speed, 35.0F);
  // 12:34:56.78 is 12*3600 + 34*60 + 56.78 = 45296.78 seconds. Floats of this size are 1/256
  // apart, and the nearest one is 45296.78125.
  EXPECT_EQ(told[0].seed, 45296.78125F);
}

// The first pass seeded at 12:34:56.78, from the clock or from the seed
// option with the clock elsewhere: the poem that seed gives.
struct KnownPoemCase {
  const char* name;
  TimeOfDay clock;
  std::string typed;
  ProgramOptions options;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in Test a second time.
class KnownPoemTest : public MainSequenceTest, public ::testing::WithParamInterface<KnownPoemCase> {};

TEST_P(KnownPoemTest, TheFirstPassRecitesThePoemOfItsSeed) {
  scripted_.platform.SetTimeOfDay(GetParam().clock);
  scripted_.platform.Type(GetParam().typed);
  std::vector<std::uint32_t> states_at_line_pauses;
  // Set before the run, since the keys that end it are typed from inside the hook, at the eighth
  // line pause. At speed 35 a line pause is 2625us, which tells it from the other delays. Of the
  // two ESCs, one stops the recital and the other answers the farewell.
  scripted_.on_event = [&](const ConsoleEvent& event) {
    if (event.kind != Kind::Delay || event.duration != 2625us) return;
    states_at_line_pauses.push_back(scripted_.random().state());
    if (states_at_line_pauses.size() == 8) scripted_.platform.Type(Esc + Esc);
  };
  EXPECT_EQ(Run(GetParam().options), 0);
  const auto rows = Rows();
  // Three warning rows, the opening line with its empty row, eleven rows of poem, the row of the
  // ninth line and four of farewell make 21. The fixed indexes below rely on this.
  ASSERT_EQ(rows.size(), 21U);
  std::vector<std::string> expected = {"Ahem... *clears throat*", ""};
  expected.insert(expected.end(), testing::SeededPoem().begin(), testing::SeededPoem().end());
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 16), expected);
  EXPECT_EQ(rows[16].size(), 1U);  // the ninth line, stopped after one character
  ASSERT_EQ(states_at_line_pauses.size(), 8U);
  // The generator's state after eight lines also catches a draw too many or too few that happens
  // to leave the text unchanged.
  EXPECT_EQ(states_at_line_pauses.back(), 8841645U);
}

// Both cases must give the same poem. The second has its clock at 3:00 and types nothing, so a
// seed taken from the clock or a prompt that still appeared would show.
INSTANTIATE_TEST_SUITE_P(
    Seeds, KnownPoemTest,
    ::testing::Values(KnownPoemCase{"FromTheClock", {12, 34, 56, 78}, "35\r", {}},
                      KnownPoemCase{"FromTheSeedOption",
                                    {3, 0, 0, 0},
                                    "",
                                    {.reading_speed = 35.0F, .seed_time = TimeOfDay{12, 34, 56, 78}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace grolk
