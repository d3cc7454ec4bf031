// The Platform seam: what the console needs of the operating system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/screen_model.h"

namespace grolk {

// The local time of day, to the hundredth of a second.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// What one console operation changed, for the screen and for plain output.
struct Frame {
  const ScreenModel& screen;
  // The operation as plain text ("" for a clear, "\n" for a line end).
  std::string_view plain_text;
};

// Bytes read from the keyboard without waiting.
struct InputRead {
  std::string bytes;
  // True once the keyboard can never deliver another byte.
  bool ended = false;
};

// Ends the program with a status; thrown so that every owner can clean up.
struct ProgramExit {
  int status = 0;
};

// The operating system behind the console: terminal, clocks and exit. Real
// programs use the POSIX terminal; tests script one.
class Platform {
 public:
  virtual ~Platform() = default;

  // Shows the screen after one console operation, with one write.
  virtual void Present(const Frame& frame) = 0;
  // Sounds the terminal's bell.
  virtual void Bell() = 0;
  // Returns the keyboard bytes already waiting; never waits.
  virtual InputRead ReadAvailable() = 0;
  // Sleeps until a keyboard byte may be waiting or `deadline` has come
  // (forever without one). May return early; callers check again.
  virtual void WaitForInput(std::optional<TimePoint> deadline) = 0;
  // The monotonic clock.
  virtual TimePoint Now() = 0;
  // Sleeps until `deadline` on the monotonic clock; never returns earlier.
  virtual void SleepUntil(TimePoint deadline) = 0;
  // The local time of day.
  virtual TimeOfDay LocalTimeOfDay() = 0;
};

}  // namespace grolk
