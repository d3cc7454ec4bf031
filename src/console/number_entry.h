// The number entry: "? ", an edited entry read key by key, its conversion
// with the texts of a refusal, and the break sequence.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/entry_editor.h"
#include "console/key_decoder.h"

namespace grolk {

// What the number entry needs of the console it is typed on.
class EntryTerminal {
 public:
  virtual ~EntryTerminal() = default;
  // Writes text at the cursor.
  virtual void WriteText(std::string_view text) = 0;
  // Writes text, then a line end.
  virtual void WriteLine(std::string_view text) = 0;
  // Erases the `count` characters before the cursor.
  virtual void EraseBack(std::size_t count) = 0;
  // Shows or hides the cursor.
  virtual void SetCursorVisible(bool visible) = 0;
  // Sounds the bell.
  virtual void Bell() = 0;
  // Waits for the next key; ends the program when none can come.
  virtual KeyText WaitKey() = 0;
  // Waits `duration`, then forgets every key typed until then.
  virtual void DiscardKeysAfter(Duration duration) = 0;
};

// Reads a number as the console's ReadNumber does. Pure: everything it
// shows and reads goes through an EntryTerminal.
class NumberEntry {
 public:
  // How long the break sequence lets keys settle before discarding them.
  static constexpr std::chrono::milliseconds BreakSettleTime{500};

  // An entry whose break sequence lets keys settle for `break_settle_time`.
  explicit NumberEntry(Duration break_settle_time = BreakSettleTime)
      : break_settle_time_(break_settle_time) {}

  // Shows "? ", reads an edited entry and converts it, asking again until
  // it is a number. Ctrl+C runs the break sequence and ends the program.
  float ReadNumber(EntryTerminal& terminal) const;

 private:
  std::string ReadEntry(EntryTerminal& terminal) const;
  [[noreturn]] void RunBreakSequence(EntryTerminal& terminal) const;

  Duration break_settle_time_;
};

}  // namespace grolk
