// The console's key events turned into the bytes a terminal sends.
#pragma once

#include <windows.h>

#include <string>

namespace grolk {

// Turns the console's key events into the bytes a VT terminal sends for
// the same keys, so that one key decoder reads both: characters as UTF-8;
// ESC, the cursor keys, Home, End, Insert, Delete, Page Up, Page Down and
// F1-F12 as their escape sequences, with Shift, Alt and Ctrl as the
// sequence's modifier parameter, and Shift+Tab as CSI Z; Alt with any other
// key as an ESC before it; Backspace as DEL. Pure: it keeps only the first half of a character
// outside the Basic Multilingual Plane until the second comes.
class ConsoleKeyTranslator {
 public:
  // The bytes of one key event: none for a key released (except Alt
  // released after a character typed on the numeric pad), for a modifier
  // key alone and for keys no terminal sends; the bytes repeated as often
  // as the event repeats.
  std::string Translate(const KEY_EVENT_RECORD& event);

 private:
  std::string CharacterBytes(wchar_t character);

  // The first half of a surrogate pair, until its second half comes.
  wchar_t high_surrogate_ = 0;
};

}  // namespace grolk
