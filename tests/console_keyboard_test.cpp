// Tests of the console's keyboard: the start-up query's answers held however
// they are split, the keyboard protocol's push, and the push after a resume.
#include "console/console_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "scripted_platform.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedPlatform;

const std::string Push = std::string(KeyboardProtocolPush);
const std::string FlagsAnswer = "\x1b[?0u";
const std::string DeviceAttributes = "\x1b[?62;22c";

// Notes what the keyboard tells the rest of the console.
struct NotedListener final : KeyboardListener {
  void RedrawScreen() override { ++redraws; }
  void KeyboardHandBackChanged(std::string_view bytes) override { hand_backs.emplace_back(bytes); }
  int redraws = 0;
  std::vector<std::string> hand_backs;
};

// A terminal that answers queries, with what it sends scripted in advance.
struct AnsweringTerminal {
  ScriptedPlatform platform{OutputKind::Screen, KeyboardKind::AnsweringTerminal};
  NotedListener listener;
};

// Every key the keyboard gives, looked for the way the poem looks (a poll
// after each delay of 10 ms) or the way the entry does (a wait for a key),
// until the keyboard ends.
enum class Looking { Polls, Waits };

std::vector<KeyText> KeysGiven(ConsoleKeyboard& keyboard, Looking looking) {
  std::vector<KeyText> keys;
  try {
    for (int look = 0; look < 1000; ++look) {
      if (looking == Looking::Waits) {
        keys.push_back(keyboard.WaitForKey());
        continue;
      }
      keyboard.WaitUntil(keyboard.latest_moment() + 10ms);
      if (KeyText key = keyboard.Poll(); !key.empty()) keys.push_back(key);
    }
  } catch (const ProgramExit&) {
  }
  return keys;
}

struct Part {
  Duration at;  // after the query
  std::string bytes;
};

// The answers cut into pieces `gap` apart, starting `late` after the query,
// between a key typed before them and one typed after.
std::vector<Part> SplitAnswers(const std::string& answers, std::size_t piece, Duration late, Duration gap) {
  std::vector<Part> parts{{0ms, "1"}};
  Duration at = late;
  for (std::size_t start = 0; start < answers.size(); start += piece, at += gap) {
    parts.push_back({at, answers.substr(start, piece)});
  }
  parts.push_back({at + 5ms, "2"});
  return parts;
}

TEST(ConsoleKeyboardTest, AnswersSplitWithAnyGapAreNeverKeys) {
  struct Answers {
    const char* name;
    std::string bytes;
    bool pushed;
  };
  const Answers answers[] = {{"device attributes alone", DeviceAttributes, false},
                             {"flags, then device attributes", FlagsAnswer + DeviceAttributes, true}};
  for (const Answers& answer : answers) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}}) {
      for (const Duration late : {Duration{0ms}, Duration{150ms}}) {
        for (const Duration gap : {0ms, 10ms, 25ms, 40ms, 150ms, 400ms}) {
          for (const Looking looking : {Looking::Polls, Looking::Waits}) {
            SCOPED_TRACE(::testing::Message() << answer.name << ", pieces of " << piece << ", "
                                              << late.count() << " ns late, gaps of " << gap.count()
                                              << " ns, " << (looking == Looking::Polls ? "polled" : "waited"));
            // The answers' longest spread stays within the answer timeout.
            AnsweringTerminal terminal;
            for (const Part& part : SplitAnswers(answer.bytes, piece, late, gap)) {
              terminal.platform.TypeAfter(part.at, part.bytes);
            }
            terminal.platform.EndInputAfterScript();
            ConsoleKeyboard keyboard(terminal.platform, terminal.listener, 10s);
            EXPECT_EQ(KeysGiven(keyboard, looking), (std::vector<KeyText>{"1", "2"}));
            EXPECT_EQ(keyboard.hand_back(), answer.pushed ? KeyboardProtocolPop : "");
            EXPECT_EQ(terminal.listener.hand_backs.size(), answer.pushed ? 1U : 0U);
          }
        }
      }
    }
  }
}

TEST(ConsoleKeyboardTest, AnEscTypedWhileTheAnswersAreAwaitedIsHeldUntilTheyCome) {
  AnsweringTerminal terminal;
  terminal.platform.TypeAfter(5ms, "\x1b");
  terminal.platform.TypeAfter(300ms, DeviceAttributes);
  terminal.platform.EndInputAfterScript();
  ConsoleKeyboard keyboard(terminal.platform, terminal.listener, 1s);
  EXPECT_EQ(keyboard.WaitForKey(), "\x1b");
  EXPECT_EQ(terminal.platform.Elapsed(), 300ms) << "released by the answer, as the ESC it was";
}

TEST(ConsoleKeyboardTest, WithoutAnAnswerHeldBytesAreKeysAtTheTimeout) {
  AnsweringTerminal terminal;
  terminal.platform.TypeAfter(5ms, "\x1b[?6");
  terminal.platform.TypeAfter(300ms, "x");
  ConsoleKeyboard keyboard(terminal.platform, terminal.listener, 200ms);
  EXPECT_NE(keyboard.WaitForKey(), "") << "one key: the start of a sequence, cut off";
  EXPECT_EQ(terminal.platform.Elapsed(), 200ms);
  EXPECT_EQ(keyboard.WaitForKey(), "x");
  EXPECT_EQ(keyboard.hand_back(), "");
}

TEST(ConsoleKeyboardTest, OnlyAKeyboardThatAnswersQueriesIsAsked) {
  ScriptedPlatform platform(OutputKind::Screen, KeyboardKind::PlainBytes);
  NotedListener listener;
  platform.Type("\x1b[?0u");
  ConsoleKeyboard keyboard(platform, listener);
  EXPECT_FALSE(platform.written());
  EXPECT_EQ(keyboard.Poll(), "") << "an answer-shaped sequence is no key";
}

// A poll right after a wait that reached its deadline asks nothing when the
// keyboard holds nothing: every key still comes, whether it arrived during
// the wait or was left waiting, or pending, by the poll before.
TEST(ConsoleKeyboardTest, PollsAfterQuietWaitsGiveEveryKeyLeftOrArriving) {
  struct Case {
    const char* name;
    std::vector<Part> typed;
    std::vector<KeyText> given;
  };
  // Twenty keys at once: the oldest five give way.
  const std::string burst = "abcdefghijklmnopqrst";
  std::vector<KeyText> newest;
  for (std::size_t i = burst.size() - KeyIntake::MaxWaitingKeys; i < burst.size(); ++i) {
    newest.push_back(burst.substr(i, 1));
  }
  const Case cases[] = {
      {"two keys at once", {{15ms, "ab"}}, {"a", "b"}},
      {"a lone ESC, after its window", {{15ms, "\x1b"}}, {"\x1b"}},
      {"ESC, then a key past its window", {{15ms, "\x1b"}, {45ms, "x"}}, {"\x1b", "x"}},
      {"Alt+P split over two waits", {{15ms, "\x1b"}, {22ms, "p"}}, {std::string("\0\x19", 2)}},
      {"keys far apart", {{15ms, "a"}, {100ms, "b"}}, {"a", "b"}},
      {"more keys at once than wait", {{15ms, burst}}, newest},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ScriptedPlatform platform(OutputKind::Screen, KeyboardKind::PlainBytes);
    NotedListener listener;
    for (const Part& part : row.typed) platform.TypeAfter(part.at, part.bytes);
    platform.EndInputAfterScript();
    ConsoleKeyboard keyboard(platform, listener);
    EXPECT_EQ(KeysGiven(keyboard, Looking::Polls), row.given);
  }
}

// A platform whose deadline wakes carry no time.
class UnstampedDeadlines final : public Platform {
 public:
  explicit UnstampedDeadlines(Platform& platform) : platform_(platform) {}
  OutputKind output_kind() const override { return platform_.output_kind(); }
  KeyboardKind keyboard_kind() const override { return platform_.keyboard_kind(); }
  TerminalSize Size() override { return platform_.Size(); }
  void Write(std::string_view bytes) override { platform_.Write(bytes); }
  void SetHandBack(HandBackBytes bytes) override { platform_.SetHandBack(bytes); }
  void Bell() override { platform_.Bell(); }
  Wake Wait(std::optional<TimePoint> deadline) override {
    Wake wake = platform_.Wait(deadline);
    if (wake.cause == Wake::Cause::Deadline) wake.arrived_at = {};
    return wake;
  }
  TimePoint Now() override { return platform_.Now(); }
  TimeOfDay LocalTimeOfDay() override { return platform_.LocalTimeOfDay(); }

 private:
  Platform& platform_;
};

TEST(ConsoleKeyboardTest, TheLatestMomentFollowsDeadlinesReachedEvenUnstamped) {
  ScriptedPlatform scripted;
  UnstampedDeadlines platform(scripted);
  NotedListener listener;
  ConsoleKeyboard keyboard(platform, listener);
  for (int delay = 1; delay <= 3; ++delay) {
    keyboard.WaitUntil(keyboard.latest_moment() + 10ms);
    EXPECT_EQ(scripted.Elapsed(), delay * 10ms);
  }
}

TEST(ConsoleKeyboardTest, AResumeAfterAHandBackPushesTheFlagsAgain) {
  struct Case {
    Wake::Cause resume;
    int pushes;  // in all
  };
  for (const Case row : {Case{Wake::Cause::ResumedAfterHandBack, 2}, Case{Wake::Cause::Resumed, 1}}) {
    AnsweringTerminal terminal;
    terminal.platform.Type(FlagsAnswer + DeviceAttributes);
    terminal.platform.ResumeAfter(50ms, row.resume);
    std::vector<std::string> writes;
    terminal.platform.on_write = [&](std::string_view bytes) { writes.emplace_back(bytes); };
    ConsoleKeyboard keyboard(terminal.platform, terminal.listener, 1s);
    keyboard.Poll();
    keyboard.WaitUntil(keyboard.latest_moment() + 100ms);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), Push), row.pushes);
    EXPECT_EQ(terminal.listener.redraws, 1);
    EXPECT_EQ(terminal.listener.hand_backs.back(), KeyboardProtocolPop);
  }
}

}  // namespace
}  // namespace grolk
