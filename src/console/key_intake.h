// The keyboard queue: bytes stamped with their arrival in, keys out.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "console/clock_types.h"
#include "console/key_decoder.h"

namespace grolk {

// Keeps the keyboard's bytes as they arrive, each chunk with the moment it
// was read, and decodes them into a queue of at most MaxWaitingKeys keys in
// which the oldest give way. Bytes are decoded at their arrival time, so a
// lone ESC is told from the start of a longer key by the gap between
// arrivals, never by when the program happened to look. Pure: no I/O.
class KeyIntake {
 public:
  // The most keys that wait in the queue, as many as the PC keyboard
  // buffer held.
  static constexpr std::size_t MaxWaitingKeys = 15;

  // How far decoding goes: until one key waits (the rest of the bytes stay
  // undecoded, so that no key typed ahead gives way), or through every byte.
  enum class Extent { UntilAKeyWaits, AllBytes };

  // Keeps `bytes`, read at `arrived_at`, after those already kept.
  void Arrive(std::string bytes, TimePoint arrived_at);
  // Decodes the kept bytes, as far as `extent` says.
  void Decode(Extent extent);
  // Completes the pending bytes whose window has passed by `now`; once the
  // keyboard has ended no byte can follow, so they are complete at once.
  // Only when every kept byte is decoded, so that no later byte is missed.
  void Expire(TimePoint now);
  // Completes whatever is pending: no byte can follow any more.
  void ExpireAll();
  // Removes and returns the oldest waiting key, or "" when none waits.
  KeyText Take();
  // Forgets every key, pending byte and kept byte.
  void Discard();

  bool any_key_waiting() const { return !keys_.empty(); }
  bool any_byte_undecoded() const { return !chunks_.empty(); }
  // Whether nothing is kept at all: no byte undecoded or pending, no key.
  bool empty() const { return keys_.empty() && chunks_.empty() && !decoder_.any_pending(); }
  // When the pending bytes complete by themselves, if any are pending.
  std::optional<TimePoint> Deadline() const { return decoder_.Deadline(); }

 private:
  struct Chunk {
    std::string bytes;
    std::size_t next = 0;
    TimePoint arrived_at;
  };
  void Enqueue(std::vector<KeyText>& decoded);

  KeyDecoder decoder_;
  std::deque<Chunk> chunks_;
  std::deque<KeyText> keys_;
};

}  // namespace grolk
