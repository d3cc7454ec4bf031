// Tests of the number entry over a terminal of its own: what each key's
// edit does, and the break sequence with its settle time.
#include "console/number_entry.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/program_exit.h"

namespace grolk {
namespace {

using namespace std::chrono_literals;

// Keys given in advance; everything done is written down in order.
class NotedTerminal final : public EntryTerminal {
 public:
  explicit NotedTerminal(std::deque<KeyText> keys) : keys_(std::move(keys)) {}

  void WriteText(std::string_view text) override { noted += std::string(text); }
  void WriteLine(std::string_view text) override { noted += std::string(text) + "|"; }
  void EraseBack(std::size_t count) override { noted += "<erase " + std::to_string(count) + ">"; }
  void SetCursorVisible(bool visible) override { noted += visible ? "<shown>" : "<hidden>"; }
  void Bell() override { noted += "<bell>"; }
  KeyText WaitKey() override {
    if (keys_.empty()) throw ProgramExit{0};
    KeyText key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void DiscardKeysAfter(Duration duration) override {
    noted += "<settle " + std::to_string(duration / 1ms) + " ms>";
    keys_.pop_front();
  }

  std::string noted;

 private:
  std::deque<KeyText> keys_;
};

TEST(NumberEntryTest, EditsAreShownAndARefusalAsksAgain) {
  NotedTerminal terminal({"1", "x", "\b", "\x1b", "x", "\r", "7", "\r"});
  EXPECT_EQ(NumberEntry().ReadNumber(terminal), 7.0F);
  EXPECT_EQ(terminal.noted,
            "? <shown>1x<erase 1><erase 1>x<hidden>||Redo from start|"
            "? <shown>7<hidden>|");
}

TEST(NumberEntryTest, TheBreakSettlesForItsTimeThenTakesOneKeyAndEnds) {
  // The key typed during the settle time is discarded; the next one ends.
  NotedTerminal terminal({"1", "\x03", "during the settle time", "z", "never read"});
  try {
    NumberEntry(40ms).ReadNumber(terminal);
    FAIL() << "the break returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(terminal.noted, "? <shown>1*Break*|Hit any key to return to system<hidden><settle 40 ms>|");
}

}  // namespace
}  // namespace grolk
