// The console: every screen, keyboard, clock and random service.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/console_keyboard.h"
#include "console/console_screen.h"
#include "console/delay_schedule.h"
#include "console/key_decoder.h"
#include "console/keyboard_protocol.h"
#include "console/number_entry.h"
#include "console/platform.h"
#include "console/program_exit.h"
#include "console/random_source.h"
#include "console/screen_model.h"

namespace grolk {

// One console operation, as reported to an observer (tests keep a log).
struct ConsoleEvent {
  enum class Kind { Clear, Write, LineEnd, Poll, Delay };
  Kind kind;
  std::string text;     // Write: the text; Poll: the key text returned
  Duration duration{};  // Delay: how long was spent
  friend bool operator==(const ConsoleEvent&, const ConsoleEvent&) = default;
};

// Sees every console operation and the state it leaves behind. Tests keep
// a log and read the screen model; the program observes nothing.
class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  // Called once, as the console is made, with the screen model and the
  // random source it keeps for its whole life.
  virtual void Attach(const ScreenModel& screen, const RandomSource& random) = 0;
  // Called after every operation.
  virtual void Observe(const ConsoleEvent& event) = 0;
};

// How long the console waits where it waits by the clock rather than for
// the platform: tests give short ones.
struct ConsoleTimings {
  // How long after the start the keyboard protocol's answers are awaited.
  Duration answer_timeout = KeyboardProtocolDetector::AnswerTimeout;
  // How long the break sequence lets keys settle before discarding them.
  Duration break_settle_time = NumberEntry::BreakSettleTime;
};

// Every screen, keyboard, clock and random service the program uses, over
// a platform that moves the bytes and waits. Each operation is a short
// call into one of its parts: the screen (the model, drawn or written as
// plain text), the keyboard (keys, their ESC window and the keyboard
// protocol) and the number entry. The operations that every typed
// character makes (WriteText, PollKey, WaitFor) are defined here, so that
// they are compiled into the typing loop itself.
class Console final : public RandomUnitSource, private KeyboardListener, private EntryTerminal {
 public:
  // A console over `platform`, reporting to `observer` when there is one.
  explicit Console(Platform& platform, ConsoleObserver* observer = nullptr, ConsoleTimings timings = {});

  // Blanks all 25 rows; cursor to row 1, column 1.
  void ClearScreen();
  // Writes text at the cursor and advances, wrapping past column 80.
  void WriteText(std::string_view text) override {
    screen_.Write(text, ConsoleScreen::LineEnding::None);
    if (!text.empty()) Report(ConsoleEvent::Kind::Write, text);
  }
  // Writes text, then a line end (scrolling rows 1–24 at row 24).
  void WriteLine(std::string_view text) override;
  // Shows "? ", reads an edited entry and converts it, asking again until
  // it is a number. Ctrl+C runs the break sequence and ends the program.
  float ReadNumber();
  // Returns the next waiting key, or "" when none is waiting; never echoes.
  // Takes in everything the keyboard has sent first (which, right after
  // WaitFor, that wait has read already); when that is more
  // than KeyIntake::MaxWaitingKeys keys, the oldest give way, so that a key
  // is returned within that many polls of its arrival.
  KeyText PollKey() {
    KeyText key = keyboard_.Poll();
    Report(ConsoleEvent::Kind::Poll, key);
    return key;
  }
  // Waits for the next key without echo; ends the program (status 0) when
  // the keyboard can deliver no more keys. Decodes the keyboard's bytes only
  // while no key waits, so every key typed ahead is kept, in order.
  KeyText WaitKey() override;
  // The local time of day in seconds, with hundredths, in single precision.
  float SecondsSinceMidnight();
  // Reseeds the shared random state from a clock reading.
  void SeedRandom(float seed);
  // The next number of the shared random sequence, in [0, 1).
  float RandomUnit() override;
  // Waits on the delays' fixed schedule: until `duration` after the
  // previous wait's deadline (after now when that lies more than `duration`
  // back), never less. Keys that arrive meanwhile are taken in with their
  // arrival times, but none is acted on.
  void WaitFor(Duration duration) {
    // The schedule counts from the moment the last wait ended, so that a
    // delay reads the clock once, in the platform's wait.
    keyboard_.WaitUntil(delay_schedule_.NextDeadline(keyboard_.latest_moment(), duration));
    Report(ConsoleEvent::Kind::Delay, "", duration);
  }
  // Ends the program with status 0, leaving the screen as it is.
  [[noreturn]] void ExitProgram();

 private:
  // The keyboard's news for the screen.
  void RedrawScreen() override;
  void KeyboardHandBackChanged(std::string_view bytes) override;
  // What the number entry does besides the operations above.
  void EraseBack(std::size_t count) override;
  void SetCursorVisible(bool visible) override;
  void Bell() override;
  void DiscardKeysAfter(Duration duration) override;

  // Tells the observer, if there is one; without one nothing is built.
  void Report(ConsoleEvent::Kind kind, std::string_view text = {}, Duration duration = {}) {
    if (observer_ != nullptr) Tell(kind, text, duration);
  }
  void Tell(ConsoleEvent::Kind kind, std::string_view text, Duration duration);

  Platform& platform_;
  // Beside the observer, which every operation looks at, so that a typed
  // character finds both in one cache line.
  ConsoleObserver* observer_;
  DelaySchedule delay_schedule_;
  ConsoleScreen screen_;
  ConsoleKeyboard keyboard_;
  NumberEntry number_entry_;
  RandomSource random_;
};

}  // namespace grolk
