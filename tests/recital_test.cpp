// Tests of TypeOut and the recital on the scripted console.
#include "recital/recital.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recital/type_out.h"
#include "scripted_platform.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;
using Kind = ConsoleEvent::Kind;

constexpr DelayCount TestCharDelay = 10500;
constexpr DelayCount TestLinePause = 2625;
const std::string Esc = "\x1b";

ConsoleEvent Write(std::string text) { return {Kind::Write, std::move(text), {}}; }
ConsoleEvent Poll(std::string key) { return {Kind::Poll, std::move(key), {}}; }
ConsoleEvent Delay(DelayCount units) { return {Kind::Delay, "", units * DelayUnit}; }

// The text that TypeOut wrote, from the log.
std::string Typed(const std::vector<ConsoleEvent>& log) {
  std::string text;
  for (const auto& event : log)
    if (event.kind == Kind::Write) text += event.text;
  return text;
}

TEST(TypeOut, WritesPollsAndDelaysForEachCharacter) {
  testing::ScriptedConsole scripted;
  EXPECT_EQ(TypeOut(scripted.console, "ab", Esc, 300), TypeOutcome::Completed);
  EXPECT_EQ(scripted.log, (std::vector<ConsoleEvent>{Write("a"), Poll(""), Delay(300), Write("b"),
                                                      Poll(""), Delay(300)}));
}

TEST(TypeOut, AStopKeyAlreadyWaitingStopsAfterExactlyOneCharacter) {
  testing::ScriptedConsole scripted;
  scripted.platform.Type(Esc);
  EXPECT_EQ(TypeOut(scripted.console, "The squid.", Esc, 300), TypeOutcome::Stopped);
  EXPECT_EQ(scripted.log, (std::vector<ConsoleEvent>{Write("T"), Poll(Esc)}));
}

TEST(TypeOut, AStopKeyPressedDuringADelayStopsAfterOneMoreCharacter) {
  testing::ScriptedConsole scripted;
  scripted.platform.TypeAfter(TestCharDelay * DelayUnit / 2, Esc);
  EXPECT_EQ(TypeOut(scripted.console, "The squid.", Esc, TestCharDelay), TypeOutcome::Stopped);
  EXPECT_EQ(Typed(scripted.log), "Th");
  EXPECT_EQ(scripted.log.back(), Poll(Esc));
}

TEST(TypeOut, EveryOtherKeyCostsOneCharacterAndIsDropped) {
  testing::ScriptedConsole scripted;
  scripted.platform.Type("xy" + Esc);
  EXPECT_EQ(TypeOut(scripted.console, "The squid.", Esc, 300), TypeOutcome::Stopped);
  EXPECT_EQ(Typed(scripted.log), "The");
  EXPECT_EQ(scripted.console.PollKey(), "");
}

// However many keys come before it, a stop key costs at most one character
// for each of the 15 keys that can wait ahead of it, and one for itself.
TEST(TypeOut, AFloodOfKeysDelaysTheStopKeyByAtMost16Characters) {
  struct Case {
    const char* name;
    Duration at;  // when the flood arrives
    std::string flood;
  };
  const std::vector<Case> cases = {
      {"waiting before the line", 0ms, std::string(3000, 'x') + Esc},
      {"arriving mid-line", 50ms, std::string(3000, 'x') + Esc},
      {"arriving mid-line as key sequences", 50ms, [] {
         std::string keys;
         for (int i = 0; i < 1000; ++i) keys += "\x1b[A";
         return keys + Esc;
       }()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testing::ScriptedConsole scripted;
    scripted.platform.TypeAfter(test.at, test.flood);
    EXPECT_EQ(TypeOut(scripted.console, std::string(200, 'a'), Esc, TestCharDelay), TypeOutcome::Stopped);
    const std::size_t before_the_flood = static_cast<std::size_t>(test.at / (TestCharDelay * DelayUnit)) + 1;
    EXPECT_LE(Typed(scripted.log).size(), before_the_flood + 16);
  }
}

struct DroppedKeyCase {
  std::string stop_key;
  std::string other_key;
};

class TypeOutDropsTest : public ::testing::TestWithParam<DroppedKeyCase> {};

TEST_P(TypeOutDropsTest, KeysThatAreNotTheStopKeyDoNotStop) {
  testing::ScriptedConsole scripted;
  scripted.platform.Type(GetParam().other_key);
  EXPECT_EQ(TypeOut(scripted.console, "abc", GetParam().stop_key, 300), TypeOutcome::Completed);
  EXPECT_EQ(Typed(scripted.log), "abc");
}

INSTANTIATE_TEST_SUITE_P(Keys, TypeOutDropsTest,
                         ::testing::Values(DroppedKeyCase{" ", Esc}, DroppedKeyCase{Esc, " "},
                                           DroppedKeyCase{Esc, "\x1b[A"},    // a cursor key
                                           DroppedKeyCase{Esc, "\x1bOP"}));  // a function key

TEST(TypeOut, AnEmptyTextWritesAndPollsNothing) {
  testing::ScriptedConsole scripted;
  scripted.platform.Type(Esc);
  EXPECT_EQ(TypeOut(scripted.console, "", Esc, 300), TypeOutcome::Completed);
  EXPECT_TRUE(scripted.log.empty());
}

class RecitalTest : public ::testing::Test {
 protected:
  explicit RecitalTest(OutputKind kind = OutputKind::Screen) : scripted_(kind) {}
  void Recite() { RunRecital(scripted_.console, TestCharDelay, TestLinePause); }
  std::vector<std::string> Rows() const { return scripted_.Rows(); }
  // Types `keys` once the n-th poem line has been ended and paused after.
  void TypeAfterLinePause(int n, std::string keys) {
    scripted_.on_event = [this, n, keys, pauses = 0](const ConsoleEvent& event) mutable {
      if (event == Delay(TestLinePause) && ++pauses == n) scripted_.platform.Type(keys);
    };
  }

  testing::ScriptedConsole scripted_;
};

TEST_F(RecitalTest, TheSpaceBarStopsTheOpeningLineAndEscIsDroppedThere) {
  scripted_.platform.Type(Esc);  // read after its window, at the first character
  scripted_.platform.TypeAfter(KeyDecoder::EscapeWindow + 5 * TestCharDelay * DelayUnit + 1us, " ");
  Recite();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ahem..."}));
  EXPECT_EQ(scripted_.screen().cursor(), (ScreenPosition{2, 1}));
}

TEST_F(RecitalTest, EscDuringThePoemStopsTheLineAndEndsIt) {
  scripted_.platform.Type("x");  // dropped
  // Typed as the pause ends, after the pause's wait has read the keyboard:
  // read by the wait after the line's first character, then three spaces
  // dropped at the next three characters, and the stop at the fifth.
  TypeAfterLinePause(2, "   " + Esc);
  Recite();
  const auto rows = Rows();
  EXPECT_EQ(rows[0], std::string(OpeningLine));
  EXPECT_EQ(rows[1], "");
  const std::string& transcript = scripted_.transcript();
  ASSERT_EQ(transcript.back(), '\n');
  EXPECT_EQ(transcript.size() - 1 - (transcript.rfind('\n', transcript.size() - 2) + 1), 5U);
  EXPECT_EQ(scripted_.screen().cursor().column, 1);
  EXPECT_EQ(scripted_.screen().cursor().row, static_cast<int>(rows.size()) + 1);
}

TEST_F(RecitalTest, EscDuringTheDelayAfterTheOpeningLineStopsTheFirstPoemLine) {
  const auto last_delay_starts = 22 * (TestCharDelay * DelayUnit) + 1us;
  scripted_.platform.TypeAfter(last_delay_starts, Esc);
  Recite();
  EXPECT_EQ(Rows().size(), 3U);
  EXPECT_EQ(Rows()[2].size(), 1U);
}

// Splits the plain transcript into its lines.
std::vector<std::string> Lines(const std::string& transcript) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = transcript.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(transcript.substr(begin, end - begin));
  return lines;
}

// A long recital read from its plain text: without a screen to check after
// every character, it runs in a blink.
class LongRecitalTest : public RecitalTest {
 protected:
  LongRecitalTest() : RecitalTest(OutputKind::PlainText) {}
};

TEST_F(LongRecitalTest, StanzasHoldOneToTenLinesAndBlankLinesNeverDouble) {
  TypeAfterLinePause(400, Esc);
  Recite();
  const auto lines = Lines(scripted_.transcript());
  ASSERT_GT(lines.size(), 400U);
  EXPECT_EQ(lines[0], std::string(OpeningLine));
  EXPECT_EQ(lines[1], "");
  std::vector<int> stanza_lengths{0};
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {  // the last line was cut short
    if (lines[i].empty()) {
      EXPECT_GT(stanza_lengths.back(), 0) << "two blank lines in a row at line " << i;
      stanza_lengths.push_back(0);
    } else {
      ++stanza_lengths.back();
    }
  }
  stanza_lengths.pop_back();  // the stanza the stop cut short
  for (int length : stanza_lengths) {
    EXPECT_GE(length, 1);
    EXPECT_LE(length, MaxStanzaLength);
  }
  EXPECT_NE(std::find(stanza_lengths.begin(), stanza_lengths.end(), 1), stanza_lengths.end());
  EXPECT_NE(std::find(stanza_lengths.begin(), stanza_lengths.end(), 10), stanza_lengths.end());
}

}  // namespace
}  // namespace grolk
