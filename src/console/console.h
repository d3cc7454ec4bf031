// The console: every screen, keyboard, clock and random service.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/delay_schedule.h"
#include "console/entry_editor.h"
#include "console/key_intake.h"
#include "console/keyboard_protocol.h"
#include "console/platform.h"
#include "console/program_exit.h"
#include "console/random_source.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"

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

// Every screen, keyboard, clock and random service the program uses, over
// a platform that moves the bytes and waits. The console keeps the screen
// model and draws it with the terminal renderer (or writes plain text),
// and hands the platform the bytes.
class Console final : public RandomUnitSource {
 public:
  // How long the break sequence lets keys settle before discarding them.
  static constexpr std::chrono::milliseconds BreakSettleTime{500};
  // The most keyboard bytes one look at the keyboard reads, so that a
  // keyboard that never runs dry cannot hold the program up.
  static constexpr std::size_t MaxBytesPerIntake = 256 * 1024;

  // A console over `platform`, reporting to `observer` when there is one.
  // On a keyboard that answers queries, asks it whether it speaks the
  // keyboard protocol and, if so, pushes the protocol's flags.
  explicit Console(Platform& platform, ConsoleObserver* observer = nullptr);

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
  // Takes in everything the keyboard has sent first (which, right after
  // WaitFor, that wait has read already); when that is more
  // than KeyIntake::MaxWaitingKeys keys, the oldest give way, so that a key
  // is returned within that many polls of its arrival.
  KeyText PollKey();
  // Waits for the next key without echo; ends the program (status 0) when
  // the keyboard can deliver no more keys. Decodes the keyboard's bytes only
  // while no key waits, so every key typed ahead is kept, in order.
  KeyText WaitKey();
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
  void WaitFor(Duration duration);
  // Ends the program with status 0, leaving the screen as it is.
  [[noreturn]] void ExitProgram();

 private:
  enum class LineEnding { None, End };

  void Write(std::string_view text, LineEnding ending);
  std::string ReadEntry();
  void ShowEdit(const EntryEdit& edit);
  [[noreturn]] void RunBreakSequence();
  void TakeIn(KeyIntake::Extent extent);
  Wake::Cause ActOn(Wake wake);
  void ExpireEscapeWindow();
  KeyText TakeWaitingKey();
  void WaitOutEscapeWindow();
  void DiscardWaitingKeys();
  void SetUpKeyboardProtocol();
  void PushKeyboardProtocol();
  void UpdateHandBack();
  void SetCursorVisible(bool visible);
  void Show(std::string_view plain_text);
  void Draw();
  void Redraw();
  void Report(ConsoleEvent::Kind kind, std::string_view text = {}, Duration duration = {});

  Platform& platform_;
  ConsoleObserver* observer_;
  const OutputKind output_kind_;
  ScreenModel screen_;
  TerminalRenderer renderer_;
  // The revision of the renderer's hand-back bytes that the platform holds.
  std::uint64_t hand_back_revision_ = 0;
  bool drawn_ = false;
  RandomSource random_;
  KeyIntake keys_;
  DelaySchedule delay_schedule_;
  bool input_ended_ = false;
  KeyboardProtocolSupport keyboard_protocol_support_ = KeyboardProtocolSupport::NotSupported;
  // True while the terminal has the keyboard protocol's flags pushed.
  bool keyboard_protocol_pushed_ = false;
  // True from the end of a wait that watched the keyboard to its deadline
  // until the next look at the keyboard, which then has nothing to read.
  bool keyboard_read_to_deadline_ = false;
};

}  // namespace grolk
