// The console: every screen, keyboard, clock and random service.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock_types.h"
#include "console/delay_schedule.h"
#include "console/key_decoder.h"
#include "console/platform.h"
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

using ConsoleObserver = std::function<void(const ConsoleEvent&)>;

// Every screen, keyboard, clock and random service the program uses.
class Console final : public RandomUnitSource {
 public:
  // The longest number entry, in characters.
  static constexpr std::size_t MaxEntryLength = 255;
  // How long the break sequence lets keys settle before discarding them.
  static constexpr std::chrono::milliseconds BreakPause{500};
  // The most keys that wait in the queue, as many as the PC keyboard
  // buffer held.
  static constexpr std::size_t MaxWaitingKeys = 15;
  // The most keyboard bytes one look at the keyboard reads, so that a
  // keyboard that never runs dry cannot hold the program up.
  static constexpr std::size_t MaxBytesPerIntake = 256 * 1024;

  explicit Console(Platform& platform);

  // Blanks all 25 rows; cursor to row 1, column 1.
  void ClearScreen();
  // Writes text at the cursor and advances, wrapping past column 80.
  void WriteText(std::string_view text);
  // Writes text, then a line end (scrolling rows 1–24 at row 24).
  void WriteLine(std::string_view text);
  // Shows "? ", reads an edited entry and converts it, asking again until
  // it is a number. Ctrl+C runs the break sequence and ends the program.
  float ReadNumber();
  // Returns the next waiting key, or "" when none is waiting; never echoes.
  // Reads everything the keyboard has waiting first; when that is more
  // than MaxWaitingKeys keys, the oldest give way, so that a key is
  // returned within MaxWaitingKeys polls of its arrival.
  KeyText PollKey();
  // Waits for the next key without echo; ends the program (status 0) when
  // the keyboard can deliver no more keys. Reads from the keyboard only
  // when no key waits, so every key typed ahead is kept, in order.
  KeyText WaitKey();
  // The local time of day in seconds, with hundredths, in single precision.
  float SecondsSinceMidnight();
  // Reseeds the shared random state from a clock reading.
  void SeedRandom(float seed);
  // The next number of the shared random sequence, in [0, 1).
  float RandomUnit() override;
  // Spends the given time asleep on the delays' fixed schedule: the wait
  // ends `duration` after the previous delay's deadline (after now when that
  // lies more than `duration` back), never before. Reads no key meanwhile.
  void SpendTime(Duration duration);
  // Ends the program with status 0, leaving the screen as it is.
  [[noreturn]] void ExitProgram();

  const ScreenModel& screen() const { return screen_; }
  RandomSource& random() { return random_; }
  // Reports every operation to `observer` from now on.
  void SetObserver(ConsoleObserver observer) { observer_ = std::move(observer); }

 private:
  enum class LineEnding { None, End };
  // How much a look at the keyboard takes in: until one key waits (the
  // rest stays unread), or all that is waiting.
  enum class Intake { UntilAKeyWaits, AllThatWaits };

  void Write(std::string_view text, LineEnding ending);
  std::string ReadEntry();
  void EraseEntry(std::vector<KeyText>& entry);
  [[noreturn]] void RunBreakSequence();
  void TakeIn(Intake intake);
  void DecodeUnreadBytes(Intake intake);
  void ExpireEscapeWindow();
  void Enqueue(KeyText key);
  KeyText TakeWaitingKey();
  void WaitOutEscapeWindow();
  void DiscardWaitingKeys();
  void SetCursorVisible(bool visible);
  void Present(std::string_view plain_text);
  void Report(ConsoleEvent event);

  Platform& platform_;
  ScreenModel screen_;
  RandomSource random_;
  KeyDecoder decoder_;
  DelaySchedule delay_schedule_;
  // The keyboard queue: at most MaxWaitingKeys keys, oldest first.
  std::deque<KeyText> keys_;
  // Bytes of the last read not yet decoded, from unread_next_ on, and when
  // they were read; keys still unread stay here, not in the queue.
  std::string unread_;
  std::size_t unread_next_ = 0;
  TimePoint unread_at_{};
  bool input_ended_ = false;
  ConsoleObserver observer_;
};

}  // namespace grolk
