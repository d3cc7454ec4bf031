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

// Turns the bytes the terminal sends into keys. Pure: bytes and the time
// they arrived go in, key texts come out; no I/O happens here.
class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of an escape sequence.
  static constexpr std::chrono::milliseconds EscapeWindow{25};
  // Escape sequences longer than this are cut off and reported as one key.
  static constexpr std::size_t MaxSequenceLength = 32;

  // Feeds bytes that arrived at `now`, appending every completed key to
  // `keys`. Pending bytes whose window ended before `now` are flushed first.
  void Feed(std::string_view bytes, TimePoint now, std::vector<KeyText>& keys);
  // Flushes pending bytes whose window has ended by `now`.
  void Expire(TimePoint now, std::vector<KeyText>& keys);
  // When the pending bytes will be flushed, or nothing if none is pending.
  std::optional<TimePoint> Deadline() const;
  // Forgets any pending bytes.
  void Reset();

 private:
  // Filled in by the decoder's implementation.
  std::string pending_;
  TimePoint pending_since_{};
};

}  // namespace grolk
