// The key decoder: terminal bytes in, one key text per key out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock_types.h"

namespace grolk {

// A key as the program sees it: "" for none, one character for an ordinary
// key, "\0" plus an identifying code for an extended key (cursor, function
// and other keys that arrive as escape sequences), or the bytes of one
// UTF-8 character.
using KeyText = std::string;

// The code after the "\0" of an extended key: the scan code a PC keyboard
// gives the key. CSI is ESC [, SS3 is ESC O.
//
//   Key         Code  Sequences
//   Alt+Bksp      14  ESC DEL, ESC BS
//   Shift+Tab     15  CSI Z
//   Alt+Q..]  16..27  ESC and one of q w e r t y u i o p [ ]
//   Alt+Enter     28  ESC CR, ESC LF
//   Alt+A..`  30..41  ESC and one of a s d f g h j k l ; ' `
//   Alt+\../  43..53  ESC and one of \ z x c v b n m , . /
//   F1..F4    59..62  SS3 P..S, CSI P..S, CSI 11~..14~, ESC [ [ A..D
//   F5            63  CSI 15~, ESC [ [ E
//   F6..F10   64..68  CSI 17~..21~
//   Home          71  CSI H, SS3 H, CSI 1~, CSI 7~
//   Up            72  CSI A, SS3 A
//   PgUp          73  CSI 5~
//   Left          75  CSI D, SS3 D
//   Right         77  CSI C, SS3 C
//   End           79  CSI F, SS3 F, CSI 4~, CSI 8~
//   Down          80  CSI B, SS3 B
//   PgDn          81  CSI 6~
//   Insert        82  CSI 2~
//   Delete        83  CSI 3~
//   Alt+1..= 120..131  ESC and one of 1 2 3 4 5 6 7 8 9 0 - =
//   F11          133  CSI 23~
//   F12          134  CSI 24~
//   Alt+Tab      165  ESC HT
//   Unknown      255  every other complete sequence, every other Alt key
//                     (ESC and a character), every OSC, DCS, APC, PM and
//                     SOS string, and a sequence left unfinished when its
//                     window ran out
//
// Shift, Alt and Ctrl arrive as further parameters (CSI 1;5A, CSI 5;3~,
// SS3 2P) and leave the key as it is; Shift leaves an Alt key as it is too
// (ESC A is Alt+A). The Alt keys of the letter, digit and mark rows follow
// the keyboard's rows and have no names of their own below. A sequence
// whose parameters hold anything but digits and ";" (CSI > 1 c), that has
// intermediate bytes (CSI 2 SP q), or that is longer than
// KeyDecoder::MaxSequenceLength, is Unknown.
//
// A terminal that speaks the progressive keyboard protocol sends keys as
// CSI code ; modifiers u (the modifiers less one are bits: 1 Shift, 2 Alt,
// 4 Ctrl, 8 Super, 16 Hyper, 32 Meta, 64 Caps Lock, 128 Num Lock; the
// lock bits are left out). Each is the key text the same key gives without
// the protocol: the character of its code (ESC 27, Enter 13, Tab 9,
// Backspace 127, a letter, any UTF-8 character), with Shift a capital
// letter and Shift+Tab, with Ctrl the control character of a letter or of
// @ [ \ ] ^ _ and the space bar (Ctrl+C is code 3), with Alt or Meta the
// key's Alt key above; Super and Hyper keys, codes that are no character
// (the protocol's own function key codes) and malformed parameters are
// Unknown. Its other keys come as the sequences above.
//
// ESC [, ESC O, ESC P (DCS), ESC ] (OSC) and ESC X (SOS) with nothing
// after them within the window are Alt+[, Alt+O, Alt+P, Alt+] and Alt+X.
enum class ExtendedKey : unsigned char {
  AltBackspace = 14,
  ShiftTab = 15,
  AltEnter = 28,
  F1 = 59,
  F2 = 60,
  F3 = 61,
  F4 = 62,
  F5 = 63,
  F6 = 64,
  F7 = 65,
  F8 = 66,
  F9 = 67,
  F10 = 68,
  Home = 71,
  Up = 72,
  PageUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PageDown = 81,
  Insert = 82,
  Delete = 83,
  F11 = 133,
  F12 = 134,
  AltTab = 165,
  Unknown = 255,
};

// The two-character key text of `key`: "\0" and its code.
KeyText ExtendedKeyText(ExtendedKey key);

// Turns the bytes the terminal sends into keys. Pure: bytes and the time
// they arrived go in, key texts come out; no I/O happens here.
//
// - An escape sequence (CSI: ESC [ parameter bytes 0x30-0x3F, intermediate
//   bytes 0x20-0x2F, final byte 0x40-0x7E; SS3: ESC O, the same; the Linux
//   console's ESC [ [ and a final byte) is one extended key, however long:
//   none of its bytes up to the final one is a key of its own. A byte
//   outside that grammar ends the sequence (an Unknown key) and is then
//   read as a key of its own.
// - A control string (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X,
//   then any bytes up to BEL or ST = ESC \) is one Unknown key, which is
//   how terminal replies arrive: in one burst. A string whose bytes stop
//   coming for a window before its end is over as it stands, and an ESC in
//   it that does not begin ST ends it and starts a key of its own. A typed
//   Alt key does not come in a burst: when no byte follows the introducer
//   within the window, it was the Alt key (ESC P is Alt+P).
// - The terminal's answers to the queries the program sends at start, the
//   keyboard protocol's flags (CSI ? flags u) and the primary device
//   attributes (CSI ? ... c), are no key at all, whenever they arrive.
// - ESC followed within the window by a character is one Alt key; ESC ESC
//   is two ESC keys; ESC alone is the ESC key once its window has passed.
// - A UTF-8 character is one key holding its bytes; a byte that cannot be
//   part of one is a key of its own.
// Bytes that may still grow into a longer key wait while each comes within
// EscapeWindow of the one before. Memory stays bounded whatever arrives:
// only the first MaxSequenceLength bytes of a sequence are kept.
class KeyDecoder {
 public:
  // How long pending bytes wait for the next byte of their key.
  static constexpr std::chrono::milliseconds EscapeWindow{25};
  // The bytes of an escape sequence kept to tell its key; a longer
  // sequence is read to its final byte and is Unknown.
  static constexpr std::size_t MaxSequenceLength = 32;

  // Feeds bytes that arrived at `now`, appending every completed key to
  // `keys`. Pending bytes whose window has ended by `now` are flushed first.
  void Feed(std::string_view bytes, TimePoint now, std::vector<KeyText>& keys);
  // Flushes pending bytes whose window has ended by `now`.
  void Expire(TimePoint now, std::vector<KeyText>& keys);
  // When the pending bytes will be flushed, or nothing if none is pending.
  std::optional<TimePoint> Deadline() const;
  // Whether any bytes are pending.
  bool any_pending() const { return state_ != State::Ground; }
  // Forgets any pending bytes.
  void Reset();

 private:
  // What the pending bytes are so far.
  enum class State : unsigned char {
    Ground,            // nothing pending
    Escape,            // ESC
    CsiEntry,          // ESC [
    Ss3Entry,          // ESC O
    Parameters,        // ESC [ or ESC O and parameter bytes
    Intermediates,     // a sequence that has reached its intermediate bytes
    LinuxFunctionKey,  // ESC [ [
    StringEntry,       // ESC and a control string's introducer
    StringBody,        // a control string's body so far
    StringEscape,      // an ESC inside a control string
    Utf8Character,     // a UTF-8 lead byte, after an ESC or not, and the
                       // continuation bytes so far
  };

  // Takes one byte: it extends the pending key, or it ends what is pending
  // and starts a key of its own.
  void Consume(char byte, std::vector<KeyText>& keys);
  // Adds `byte` to the pending key if it can belong there; false otherwise.
  bool Continue(char byte, std::vector<KeyText>& keys);
  // Continue after a lone ESC.
  bool ContinueEscape(char byte, std::vector<KeyText>& keys);
  // Continue for the states inside an escape sequence.
  bool ContinueSequence(char byte, std::vector<KeyText>& keys);
  // Continue for the states inside a control string.
  bool ContinueString(char byte, std::vector<KeyText>& keys);
  // Whether the pending sequence ended by `final_byte` is a query's answer.
  bool IsQueryAnswer(char final_byte) const;
  // Continue for a partial UTF-8 character.
  bool ContinueUtf8(char byte, std::vector<KeyText>& keys);
  // Starts a key with `byte` while nothing is pending.
  void Start(char byte, std::vector<KeyText>& keys);
  // Keeps `byte` of a sequence while fewer than MaxSequenceLength are kept.
  void Keep(char byte);
  // Reports `key` as the pending key's text and returns to Ground.
  void Complete(KeyText key, std::vector<KeyText>& keys);
  // The key a control string ended before its terminator stands for.
  KeyText UnterminatedStringKey() const;
  // The pending UTF-8 bytes, without the ESC of an Alt key.
  std::string_view Utf8Bytes() const;
  // Reports the pending bytes as they stand and returns to Ground.
  void FlushPending(std::vector<KeyText>& keys);

  State state_ = State::Ground;
  // The pending bytes that tell the key: a sequence's first bytes, a
  // control string's introducer and first body byte, a UTF-8 character.
  std::string pending_;
  // Whether a sequence has outgrown MaxSequenceLength.
  bool truncated_ = false;
  TimePoint last_byte_at_{};
};

}  // namespace grolk
