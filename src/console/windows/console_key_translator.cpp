// The console's key events turned into the bytes a terminal sends.
#include "console/windows/console_key_translator.h"

#include <array>
#include <optional>
#include <string_view>

namespace grolk {
namespace {

// A key that a terminal sends as an escape sequence: CSI or SS3 with a
// final byte, or CSI with a number and "~".
struct SequenceKey {
  WORD virtual_key;
  char final_byte;     // the letter, or '~'
  int number;          // the number before "~"; 0 for a letter
  bool single_shift;   // sent as SS3 (ESC O) without modifiers
};

constexpr std::array<SequenceKey, 22> SequenceKeys{{
    {VK_UP, 'A', 0, false},     {VK_DOWN, 'B', 0, false},   {VK_RIGHT, 'C', 0, false},
    {VK_LEFT, 'D', 0, false},   {VK_HOME, 'H', 0, false},   {VK_END, 'F', 0, false},
    {VK_INSERT, '~', 2, false}, {VK_DELETE, '~', 3, false}, {VK_PRIOR, '~', 5, false},
    {VK_NEXT, '~', 6, false},   {VK_F1, 'P', 0, true},      {VK_F2, 'Q', 0, true},
    {VK_F3, 'R', 0, true},      {VK_F4, 'S', 0, true},      {VK_F5, '~', 15, false},
    {VK_F6, '~', 17, false},    {VK_F7, '~', 18, false},    {VK_F8, '~', 19, false},
    {VK_F9, '~', 20, false},    {VK_F10, '~', 21, false},   {VK_F11, '~', 23, false},
    {VK_F12, '~', 24, false},
}};

std::optional<SequenceKey> SequenceKeyOf(WORD virtual_key) {
  for (const SequenceKey& key : SequenceKeys) {
    if (key.virtual_key == virtual_key) return key;
  }
  return std::nullopt;
}

bool IsAltDown(DWORD state) { return (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0; }

bool IsCtrlDown(DWORD state) { return (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0; }

// AltGr arrives as right Alt with left Ctrl; its characters are plain ones.
bool IsAltGr(DWORD state) {
  return (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
}

// The terminal's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int ModifierParameter(DWORD state) {
  int parameter = 1;
  if ((state & SHIFT_PRESSED) != 0) parameter += 1;
  if (IsAltDown(state)) parameter += 2;
  if (IsCtrlDown(state)) parameter += 4;
  return parameter;
}

std::string SequenceBytes(const SequenceKey& key, DWORD state) {
  const int modifiers = ModifierParameter(state);
  if (modifiers == 1) {
    std::string bytes = key.single_shift ? "\x1bO" : "\x1b[";
    if (key.number != 0) bytes += std::to_string(key.number);
    return bytes + key.final_byte;
  }
  // CSI 1 ; m A for a letter, CSI n ; m ~ for a number.
  return "\x1b[" + std::to_string(key.number != 0 ? key.number : 1) + ';' +
         std::to_string(modifiers) + key.final_byte;
}

void AppendUtf8(std::string& bytes, char32_t code_point) {
  if (code_point < 0x80) {
    bytes += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes += static_cast<char>(0xC0 | (code_point >> 6));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code_point >> 12));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code_point >> 18));
    bytes += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string Repeated(const std::string& bytes, WORD count) {
  std::string repeated;
  for (WORD time = 0; time < (count == 0 ? 1 : count); ++time) repeated += bytes;
  return repeated;
}

}  // namespace

std::string ConsoleKeyTranslator::Translate(const KEY_EVENT_RECORD& event) {
  const wchar_t character = event.uChar.UnicodeChar;
  const DWORD state = event.dwControlKeyState;
  if (!event.bKeyDown) {
    // A character typed as Alt and numeric-pad digits comes with Alt's release.
    if (event.wVirtualKeyCode == VK_MENU && character != 0) return CharacterBytes(character);
    return {};
  }
  std::string bytes;
  if (const auto key = SequenceKeyOf(event.wVirtualKeyCode)) {
    return Repeated(SequenceBytes(*key, state), event.wRepeatCount);
  }
  if (event.wVirtualKeyCode == VK_TAB && (state & SHIFT_PRESSED) != 0) {
    bytes = "\x1b[Z";
  } else if (event.wVirtualKeyCode == VK_BACK) {
    bytes = IsCtrlDown(state) ? "\b" : "\x7f";
  } else if (event.wVirtualKeyCode == VK_ESCAPE) {
    // Some consoles give ESC no character.
    bytes = "\x1b";
  } else if (character != 0) {
    bytes = CharacterBytes(character);
  }
  if (!bytes.empty() && IsAltDown(state) && !IsAltGr(state)) bytes.insert(0, 1, '\x1b');
  return Repeated(bytes, event.wRepeatCount);
}

// A character's UTF-8 bytes; a surrogate half that has no partner is
// U+FFFD, and a first half waits for its second.
std::string ConsoleKeyTranslator::CharacterBytes(wchar_t character) {
  std::string bytes;
  const wchar_t high = high_surrogate_;
  high_surrogate_ = 0;
  if (high != 0 && !IsLowSurrogate(character)) AppendUtf8(bytes, ReplacementCharacter);
  if (IsHighSurrogate(character)) {
    high_surrogate_ = character;
  } else if (IsLowSurrogate(character)) {
    AppendUtf8(bytes, high == 0 ? ReplacementCharacter
                                : 0x10000 + ((char32_t{high} - 0xD800) << 10) +
                                      (char32_t{character} - 0xDC00));
  } else {
    AppendUtf8(bytes, character);
  }
  return bytes;
}

}  // namespace grolk
