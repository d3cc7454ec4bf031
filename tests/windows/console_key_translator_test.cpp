// The console's key events turned into the bytes a terminal sends.
#include "console/windows/console_key_translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grolk {
namespace {

// By default this is one press without modifiers. The fields not set here, such as the scan code,
// stay zero.
KEY_EVENT_RECORD Key(WORD virtual_key, wchar_t character, DWORD state = 0, bool down = true,
                     WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down ? TRUE : FALSE;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct TranslationCase {
  const char* name;
  std::vector<KEY_EVENT_RECORD> events;
  std::string bytes;
};

class ConsoleKeyTranslatorTest : public testing::TestWithParam<TranslationCase> {};

// One translator takes all the events of a case, so what it remembers from one event, such as the
// first half of a surrogate pair, reaches the next. The outputs are joined, and an event that
// sends nothing adds nothing.
TEST_P(ConsoleKeyTranslatorTest, SendsWhatATerminalSends) {
  ConsoleKeyTranslator translator;
  std::string bytes;
  for (const KEY_EVENT_RECORD& event : GetParam().events) bytes += translator.Translate(event);
  EXPECT_EQ(bytes, GetParam().bytes);
}

constexpr DWORD Shift = SHIFT_PRESSED;
constexpr DWORD Alt = LEFT_ALT_PRESSED;
constexpr DWORD Ctrl = LEFT_CTRL_PRESSED;
// Windows reports AltGr as right Alt together with left Ctrl, so a character typed with it must
// come out without the ESC prefix that Alt alone gives.
constexpr DWORD AltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

// In the sequences with modifiers, the number after ';' is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl: Shift gives 2, Ctrl 5 and Ctrl+Alt 7. The pair D83D DE00 is U+1F600, four bytes in UTF-8,
// while half a pair gives the three bytes of U+FFFD. The literal before "a" is split because the
// hex escape would otherwise take in the 'a' as a digit. Key releases send nothing, except that of
// Alt when it carries a character: 6 and 4 on the numeric pad make code 64, '@'.
const TranslationCase Cases[] = {
    {"Letter", {Key('A', L'a')}, "a"},
    {"Digit", {Key('3', L'3')}, "3"},
    {"Enter", {Key(VK_RETURN, L'\r')}, "\r"},
    {"EscWithItsCharacter", {Key(VK_ESCAPE, L'\x1b')}, "\x1b"},
    {"EscWithoutACharacter", {Key(VK_ESCAPE, 0)}, "\x1b"},
    {"CtrlCAsItsCode", {Key('C', L'\x03', Ctrl)}, "\x03"},
    {"BackspaceIsDel", {Key(VK_BACK, L'\b')}, "\x7f"},
    {"CtrlBackspaceIsBackspace", {Key(VK_BACK, L'\x7f', Ctrl)}, "\b"},
    {"TwoByteUtf8", {Key('E', L'\u00e9')}, "\xc3\xa9"},
    {"ThreeByteUtf8", {Key(0, L'\u20ac')}, "\xe2\x82\xac"},
    {"SurrogatePairIsOneCharacter", {Key(0, L'\xd83d'), Key(0, L'\xde00')}, "\xf0\x9f\x98\x80"},
    {"LoneLowSurrogate", {Key(0, L'\xde00')}, "\xef\xbf\xbd"},
    {"HighSurrogateWithoutItsPartner", {Key(0, L'\xd83d'), Key('A', L'a')}, "\xef\xbf\xbd" "a"},
    {"AltLetterIsEscPrefixed", {Key('X', L'x', Alt)}, "\x1bx"},
    {"AltGrCharacterIsPlain", {Key('Q', L'@', AltGr)}, "@"},
    {"AltBackspace", {Key(VK_BACK, L'\b', Alt)}, "\x1b\x7f"},
    {"AltEnter", {Key(VK_RETURN, L'\r', Alt)}, "\x1b\r"},
    {"Tab", {Key(VK_TAB, L'\t')}, "\t"},
    {"ShiftTab", {Key(VK_TAB, L'\t', Shift)}, "\x1b[Z"},
    {"Up", {Key(VK_UP, 0)}, "\x1b[A"},
    {"Down", {Key(VK_DOWN, 0)}, "\x1b[B"},
    {"Right", {Key(VK_RIGHT, 0)}, "\x1b[C"},
    {"Left", {Key(VK_LEFT, 0)}, "\x1b[D"},
    {"Home", {Key(VK_HOME, 0)}, "\x1b[H"},
    {"End", {Key(VK_END, 0)}, "\x1b[F"},
    {"Insert", {Key(VK_INSERT, 0)}, "\x1b[2~"},
    {"Delete", {Key(VK_DELETE, 0)}, "\x1b[3~"},
    {"PageUp", {Key(VK_PRIOR, 0)}, "\x1b[5~"},
    {"PageDown", {Key(VK_NEXT, 0)}, "\x1b[6~"},
    {"F1", {Key(VK_F1, 0)}, "\x1bOP"},
    {"F4", {Key(VK_F4, 0)}, "\x1bOS"},
    {"F5", {Key(VK_F5, 0)}, "\x1b[15~"},
    {"F10", {Key(VK_F10, 0)}, "\x1b[21~"},
    {"F12", {Key(VK_F12, 0)}, "\x1b[24~"},
    {"ShiftUp", {Key(VK_UP, 0, Shift)}, "\x1b[1;2A"},
    {"CtrlAltDelete", {Key(VK_DELETE, 0, Ctrl | Alt)}, "\x1b[3;7~"},
    {"CtrlF1", {Key(VK_F1, 0, Ctrl)}, "\x1b[1;5P"},
    {"RepeatedKey", {Key('A', L'a', 0, true, 3)}, "aaa"},
    {"KeyReleased", {Key('A', L'a', 0, false)}, ""},
    {"ModifierAlone", {Key(VK_SHIFT, 0, Shift)}, ""},
    {"KeyNoTerminalSends", {Key(VK_F13, 0)}, ""},
    {"CharacterTypedOnTheNumericPadComesWithAltsRelease",
     {Key(VK_MENU, 0, Alt), Key(VK_NUMPAD6, 0, Alt), Key(VK_NUMPAD4, 0, Alt),
      Key(VK_MENU, L'@', 0, false)},
     "@"},
};
// The generator names each test after its case instead of its index, so a failure ends in
// /ShiftTab, for instance.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyTranslatorTest, testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace grolk
