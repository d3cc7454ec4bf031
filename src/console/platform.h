// The Platform seam: what the console needs of the system it runs on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/terminal_size.h"
#include "console/time_of_day.h"

namespace grolk {

// What the console's output is: a screen that the console draws with
// escape sequences, or the plain text of each operation.
enum class OutputKind { Screen, PlainText };

// What the keyboard is: a terminal that answers the queries the console
// writes to a Screen output (its answers arrive among the keyboard's
// bytes), or a source of bytes that answers nothing (a pipe, a file, a
// page whose terminal is asked nothing).
enum class KeyboardKind { AnsweringTerminal, PlainBytes };

// What ended a wait.
struct Wake {
  enum class Cause {
    // The deadline has come (never before it).
    Deadline,
    // Keyboard bytes arrived: `bytes`, read at `arrived_at`.
    Keys,
    // The keyboard can never deliver another byte.
    InputEnded,
    // The screen changed size: the console draws it again in full.
    Resized,
    // The program was continued after a stop that left the terminal as the
    // console had it (an uncatchable stop), and has the terminal again:
    // the console draws the screen again in full.
    Resumed,
    // The program was continued after the platform had handed the terminal
    // back (with the hand-back bytes, or their keyboard part), and has the
    // terminal again: the console sets up the keyboard again (the keyboard
    // protocol's flags pushed anew) and draws the screen again in full.
    ResumedAfterHandBack,
  };
  Cause cause = Cause::Deadline;
  std::string bytes;
  // When the wait ended, on the monotonic clock: for Keys, the moment the
  // bytes were read; for Deadline, the moment the wait saw the deadline
  // come (a look with a deadline of AlreadyPast may give AlreadyPast
  // itself: it need read no clock).
  TimePoint arrived_at{};
};

// A deadline that has always passed: a wait with it never blocks.
constexpr TimePoint AlreadyPast = TimePoint::min();

// The bytes that hand the terminal back, as the console keeps them.
struct HandBackBytes {
  // Everything, for every way out and a stop: the screen's part (the cursor
  // shown at the start of the row below the text, the whole screen
  // scrolling) followed by the keyboard's.
  std::string_view whole;
  // The keyboard's part alone (the keyboard protocol's flags popped), for
  // a program continued in the background: it leaves alone the screen that
  // the shell has meanwhile.
  std::string_view keyboard;
};

// The system behind the console: the terminal, the clocks, the signals. The
// program runs on the POSIX terminal, tests on a scripted one. Calls that
// "may end the program" throw (ProgramExit, or the platform's own exception
// for an ending signal), and the code that runs the program catches it.
class Platform {
 public:
  virtual ~Platform() = default;

  // Screen or plain text; the same for the whole run.
  virtual OutputKind output_kind() const = 0;
  // Whether the keyboard answers queries; the same for the whole run.
  virtual KeyboardKind keyboard_kind() const = 0;
  // The screen's size in cells now.
  virtual TerminalSize Size() = 0;
  // Writes `bytes` to the output in one write. May end the program.
  virtual void Write(std::string_view bytes) = 0;
  // The one wait: until `deadline` (none: without limit), or until keyboard
  // bytes arrive, the keyboard ends, the screen is resized or the program
  // is continued. Bytes are read the moment they arrive and returned at
  // once with the time they were read. With a deadline at or before now it
  // never blocks: it returns bytes already waiting, or else Deadline.
  // Returns Deadline only once the deadline has come. May end the program.
  virtual Wake Wait(std::optional<TimePoint> deadline) = 0;
  // Keeps `bytes` (copied) as what hands the terminal back on every way
  // out (the end, an ending signal, a crash, a stop); the console sets them
  // again whenever they change.
  virtual void SetHandBack(HandBackBytes bytes) = 0;
  // Sounds the bell. May end the program.
  virtual void Bell() = 0;
  // The monotonic clock.
  virtual TimePoint Now() = 0;
  // The local time of day.
  virtual TimeOfDay LocalTimeOfDay() = 0;
  // How far behind the delays' schedule the program may fall and still make
  // the time up at once (beyond it, and always up to the coming delay, the
  // schedule starts again from now). Zero, the default, allows only the
  // coming delay: a platform whose waits end a frame late allows more.
  virtual Duration LongestCatchUp() const { return Duration::zero(); }
};

}  // namespace grolk
