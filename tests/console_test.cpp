// Tests of the console: number entry, refusals, break, keys and the clock.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_platform.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;

class ConsoleTest : public ::testing::Test {
 protected:
  std::vector<std::string> Rows() const { return scripted_.Rows(); }
  const ScreenModel& screen() const { return scripted_.screen(); }

  testing::ScriptedConsole scripted_;
  testing::ScriptedPlatform& platform_ = scripted_.platform;
  Console& console_ = scripted_.console;
};

TEST_F(ConsoleTest, ReadNumberEchoesTheEntryAndEndsTheLine) {
  platform_.Type("35\r");
  EXPECT_EQ(console_.ReadNumber(), 35.0F);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 35"}));
  EXPECT_EQ(screen().cursor(), (ScreenPosition{2, 1}));
  EXPECT_FALSE(screen().cursor_visible());
}

TEST_F(ConsoleTest, ReadNumberShowsTheCursorOnlyWhileTyping) {
  std::vector<bool> visibility;
  platform_.Type("7\r");
  scripted_.on_event = [&](const ConsoleEvent& event) {
    if (event.kind == ConsoleEvent::Kind::Poll) visibility.push_back(screen().cursor_visible());
  };
  console_.ReadNumber();
  EXPECT_EQ(visibility, (std::vector<bool>{true, true}));
  EXPECT_FALSE(screen().cursor_visible());
}

struct EditingCase {
  std::string keys;
  float value;
  std::string shown;
  std::string later = "";  // typed once the ESC window has passed
};

class ConsoleEditingTest : public ConsoleTest, public ::testing::WithParamInterface<EditingCase> {};

TEST_P(ConsoleEditingTest, EditsTheEntryOnScreenAndInValue) {
  platform_.Type(GetParam().keys);
  platform_.TypeAfter(30ms, GetParam().later);
  EXPECT_EQ(console_.ReadNumber(), GetParam().value);
  EXPECT_EQ(Rows(), (std::vector<std::string>{GetParam().shown}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleEditingTest,
    ::testing::Values(EditingCase{"3x\x7f" "5\r", 35.0F, "? 35"},          // DEL erases
                      EditingCase{"3x\b5\r", 35.0F, "? 35"},               // so does BS
                      EditingCase{"\x7f\x7f" "1\r", 1.0F, "? 1"},          // never the prompt
                      EditingCase{"999\x1b", 35.0F, "? 35", "35\r"},      // ESC clears all
                      EditingCase{"35\x1b" "5\x1b[A\r", 35.0F, "? 35"},   // Alt keys dropped
                      EditingCase{"4\n", 4.0F, "? 4"},                     // LF is Enter too
                      EditingCase{"1\x01\t2\r", 12.0F, "? 12"},            // controls dropped
                      EditingCase{"6\x1b[A" "0\r", 60.0F, "? 60"}));       // cursor key dropped

TEST_F(ConsoleTest, RefusedEntryShowsRedoFromStartAndAsksAgain) {
  platform_.Type("35abc\r35\r");
  EXPECT_EQ(console_.ReadNumber(), 35.0F);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 35abc", "", "Redo from start", "? 35"}));
}

TEST_F(ConsoleTest, OverflowAndTypeMismatchAreNamedBeforeRedoFromStart) {
  platform_.Type("1e39\r1.5%\r2\r");
  EXPECT_EQ(console_.ReadNumber(), 2.0F);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 1e39", "", "Overflow", "Redo from start", "? 1.5%", "",
                                              "Type mismatch", "Redo from start", "? 2"}));
}

TEST_F(ConsoleTest, CharactersBeyondAsciiAreShownAsOneCellAndRefused) {
  platform_.Type("3\xc3\xa9\r" "3\r");
  EXPECT_EQ(console_.ReadNumber(), 3.0F);
  EXPECT_EQ(Rows().front(), "? 3?");
  EXPECT_EQ(Rows().at(2), "Redo from start");
}

TEST_F(ConsoleTest, EntryStopsAt255CharactersWithTheBell) {
  platform_.Type(std::string(300, '0') + "\r");
  EXPECT_EQ(console_.ReadNumber(), 0.0F);
  EXPECT_EQ(platform_.bells(), 45);
  const std::string shown = Rows()[0] + Rows()[1] + Rows()[2] + Rows()[3];
  EXPECT_EQ(shown, "? " + std::string(255, '0'));
}

// The banner's hint line is 69 characters, so "? " and 9 more end in column 80.
const std::string HintLine(69, 'h');

TEST_F(ConsoleTest, AnEntryEndingInColumn80AddsNoEmptyRow) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"refused", "12345678x\r5\r", {HintLine + "? 12345678x", "", "Redo from start", "? 5"}},
      {"accepted", "123456789\r", {HintLine + "? 123456789"}},
      {"erased from column 80", "12345678x\x7f" "9\r", {HintLine + "? 123456789"}},
      {"erased back across the row", "1234567890\x7f\x7f" "x\r5\r",
       {HintLine + "? 12345678x", "", "Redo from start", "? 5"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testing::ScriptedConsole scripted;
    scripted.console.WriteText(HintLine);
    scripted.platform.Type(test.keys);
    scripted.console.ReadNumber();
    EXPECT_EQ(scripted.Rows(), test.rows);
  }
}

TEST_F(ConsoleTest, BreakEndingInColumn80PutsTheLastLineRightBelow) {
  console_.WriteText(HintLine);
  platform_.Type("12\x03");
  platform_.TypeAfter(2s, "z");
  EXPECT_EQ(testing::RunUntilExit(console_, [](Console& c) { c.ReadNumber(); }), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{HintLine + "? 12*Break*", "Hit any key to return to system"}));
}

TEST_F(ConsoleTest, CtrlCRunsTheBreakSequenceAndEndsWithStatusZero) {
  platform_.Type("12\x03" "abc");  // typed before the pause: discarded
  platform_.TypeAfter(2s, "z");
  EXPECT_EQ(testing::RunUntilExit(console_, [](Console& c) { c.ReadNumber(); }), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 12*Break*", "Hit any key to return to system"}));
  EXPECT_EQ(screen().cursor(), (ScreenPosition{3, 1}));
  EXPECT_GE(platform_.Elapsed(), 2s);
}

TEST_F(ConsoleTest, EndOfInputEndsTheProgramWhereItWaitsForAKey) {
  platform_.Type("3");
  platform_.EndInputAfterScript();
  EXPECT_EQ(testing::RunUntilExit(console_, [](Console& c) { c.ReadNumber(); }), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 3"}));
}

TEST_F(ConsoleTest, PollKeyTakesQueuedKeysInOrderWithoutWaiting) {
  platform_.Type("ab");
  EXPECT_EQ(console_.PollKey(), "a");
  EXPECT_EQ(console_.PollKey(), "b");
  EXPECT_EQ(console_.PollKey(), "");
  EXPECT_EQ(platform_.Elapsed(), 0s);
  EXPECT_EQ(Rows(), std::vector<std::string>{});
}

TEST_F(ConsoleTest, PollKeyKeepsTheNewest15KeysOfAFlood) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  platform_.Type(alphabet);
  std::string polled;
  for (KeyText key = console_.PollKey(); !key.empty(); key = console_.PollKey()) polled += key;
  EXPECT_EQ(polled, alphabet.substr(alphabet.size() - KeyIntake::MaxWaitingKeys));
}

TEST_F(ConsoleTest, WaitKeyKeepsEveryKeyTypedAheadInOrder) {
  const std::string typed = std::string(40, 'a') + "R35\r" + std::string(40, 'b');
  platform_.Type(typed);
  std::string waited;
  for (std::size_t i = 0; i < typed.size(); ++i) waited += console_.WaitKey();
  EXPECT_EQ(waited, typed);
}

TEST_F(ConsoleTest, PollKeyReportsALoneEscWithinItsWindow) {
  platform_.Type("\x1b");
  EXPECT_EQ(console_.PollKey(), "\x1b");
  EXPECT_LE(platform_.Elapsed(), KeyDecoder::EscapeWindow);
}

TEST_F(ConsoleTest, SecondsSinceMidnightKeepsHundredthsInSinglePrecision) {
  platform_.SetTimeOfDay({12, 34, 56, 78});
  EXPECT_EQ(console_.SecondsSinceMidnight(), 45296.78125F);
  platform_.SetTimeOfDay({23, 59, 59, 99});
  EXPECT_EQ(console_.SecondsSinceMidnight(), 86399.99F);
  platform_.SetTimeOfDay({0, 0, 0, 0});
  EXPECT_EQ(console_.SecondsSinceMidnight(), 0.0F);
}

// The scripted terminal loses its screen on the resume; the bytes drawn
// after it must show the model again (checked after every operation).
TEST_F(ConsoleTest, AResumeDuringADelayRedrawsTheWholeScreen) {
  console_.WriteLine("first");
  console_.WriteText("sec");
  platform_.ResumeAfter(5ms);
  console_.WaitFor(10ms);
  EXPECT_EQ(platform_.terminal().At(1, 1), 'f');
  console_.WriteText("ond");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(platform_.Elapsed(), 10ms);
}

TEST_F(ConsoleTest, KeysArrivingDuringADelayAreTakenInWithTheirArrivalTimes) {
  platform_.TypeAfter(1ms, "");
  platform_.TypeAfter(61ms, "R");
  console_.WaitFor(180ms);
  EXPECT_EQ(console_.PollKey(), "\x1b");
  EXPECT_EQ(console_.PollKey(), "R");
}

// A wait that watched the keyboard to its deadline has read all it sent:
// the look right after it asks nothing, and a key that comes later is read
// by the next wait and taken at the look after that.
TEST_F(ConsoleTest, AKeyAfterADelaysDeadlineIsTakenAtTheLookAfterTheNextDelay) {
  console_.WaitFor(10ms);
  platform_.TypeAfter(10ms, "a");
  EXPECT_EQ(console_.PollKey(), "");
  console_.WaitFor(10ms);
  EXPECT_EQ(console_.PollKey(), "a");
  EXPECT_EQ(console_.PollKey(), "");
  EXPECT_EQ(platform_.Elapsed(), 20ms);
}

TEST(ConsolePlainText, WritesEachOperationsTextAndNoEscapeSequence) {
  testing::ScriptedConsole scripted(OutputKind::PlainText);
  scripted.platform.Type("12\x7f" "3\r");
  scripted.console.ClearScreen();
  scripted.console.WriteText("a");
  EXPECT_EQ(scripted.console.ReadNumber(), 13.0F);
  EXPECT_EQ(scripted.platform.plain_text(), "a? 12\b \b3\n");
  EXPECT_EQ(scripted.platform.hand_back(), "");
}

TEST_F(ConsoleTest, ExitProgramEndsWithStatusZeroAndLeavesTheScreen) {
  console_.WriteLine("poem");
  EXPECT_EQ(testing::RunUntilExit(console_, [](Console& c) { c.ExitProgram(); }), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"poem"}));
}

}  // namespace
}  // namespace grolk
