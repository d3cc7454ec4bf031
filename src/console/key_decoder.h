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
//   Shift+Tab     15  CSI Z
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
//   F11          133  CSI 23~
//   F12          134  CSI 24~
//   Unknown      255  every other complete sequence, one cut off at
//                     KeyDecoder::MaxSequenceLength bytes, and one left
//                     unfinished when its window ran out
//
// Shift, Alt and Ctrl arrive as further parameters (CSI 1;5A, CSI 5;3~,
// SS3 2P) and leave the key as it is. A sequence whose parameters hold
// anything but digits and ";" (CSI ? 1 c), or that has intermediate bytes
// (CSI 2 SP q), is Unknown.
enum class ExtendedKey : unsigned char {
  ShiftTab = 15,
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
  Unknown = 255,
};

// The two-character key text of `key`: "\0" and its code.
KeyText ExtendedKeyText(ExtendedKey key);

// Turns the bytes the terminal sends into keys. Pure: bytes and the time
// they arrived go in, key texts come out; no I/O happens here.
//
// An escape sequence (CSI: ESC [ parameter bytes 0x30-0x3F, intermediate
// bytes 0x20-0x2F, final byte 0x40-0x7E; SS3: ESC O, the same; the Linux
// console's ESC [ [ and a final byte) is one extended key. A UTF-8
// character is one key holding its bytes; a byte that cannot be part of one
// is a key of its own. ESC followed at once by a byte that cannot continue
// a sequence is the ESC key and then that byte's key. Bytes that may still
// grow into a longer key wait up to EscapeWindow after the first of them.
class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of an escape sequence.
  static constexpr std::chrono::milliseconds EscapeWindow{25};
  // Escape sequences longer than this are cut off and reported as one key.
  static constexpr std::size_t MaxSequenceLength = 32;

  // Feeds bytes that arrived at `now`, appending every completed key to
  // `keys`. Pending bytes whose window has ended by `now` are flushed first.
  void Feed(std::string_view bytes, TimePoint now, std::vector<KeyText>& keys);
  // Flushes pending bytes whose window has ended by `now`.
  void Expire(TimePoint now, std::vector<KeyText>& keys);
  // When the pending bytes will be flushed, or nothing if none is pending.
  std::optional<TimePoint> Deadline() const;
  // Forgets any pending bytes.
  void Reset();

 private:
  // What the pending bytes are so far.
  enum class State : unsigned char {
    Ground,            // nothing pending
    Escape,            // ESC
    SequenceEntry,     // ESC [
    Parameters,        // ESC [ or ESC O and parameter bytes
    Intermediates,     // a sequence that has reached its intermediate bytes
    LinuxFunctionKey,  // ESC [ [
    Utf8Character,     // a UTF-8 lead byte and the continuation bytes so far
  };

  // Takes one byte: it extends the pending key, or it ends what is pending
  // and starts a key of its own.
  void Consume(char byte, TimePoint now, std::vector<KeyText>& keys);
  // Adds `byte` to the pending key if it can belong there; false otherwise.
  bool Continue(char byte, std::vector<KeyText>& keys);
  // Continue for the states inside an escape sequence.
  bool ContinueSequence(char byte, std::vector<KeyText>& keys);
  // Continue for a partial UTF-8 character.
  bool ContinueUtf8(char byte, std::vector<KeyText>& keys);
  // Starts a key with `byte` while nothing is pending.
  void Start(char byte, TimePoint now, std::vector<KeyText>& keys);
  // Reports the pending bytes as they stand and returns to Ground.
  void FlushPending(std::vector<KeyText>& keys);

  State state_ = State::Ground;
  std::string pending_;
  TimePoint pending_since_{};
};

}  // namespace grolk
