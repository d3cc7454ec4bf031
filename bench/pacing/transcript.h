// What a pseudo-terminal session received, byte by byte, with arrival times.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pacing/pty_session.h"

namespace grolk::bench {

// One character a program typed: a printable byte outside escape sequences.
struct TypedCharacter {
  char character = ' ';
  // When the read that brought it returned.
  TimePoint time;
  // Line feeds between the character before it and this one.
  int line_ends_before = 0;
  // Bytes that are not typed characters (escape sequences, CR, LF, BS, ...)
  // between the character before it and this one.
  std::size_t control_bytes_before = 0;
};

// Everything a program wrote to its terminal, split into the characters it
// typed and the bytes that only steer the terminal. Escape sequences split
// across reads are followed to their end.
class Transcript {
 public:
  // Adds the bytes of one read.
  void Feed(const OutputChunk& chunk);

  // The typed characters, in order, without anything between them.
  const std::string& text() const { return text_; }
  const std::vector<TypedCharacter>& characters() const { return characters_; }
  // The time of the last read fed in.
  TimePoint last_read_time() const { return last_read_time_; }

 private:
  enum class State { Text, Escape, ControlSequence };

  void Take(char byte, TimePoint time);

  State state_ = State::Text;
  std::string text_;
  std::vector<TypedCharacter> characters_;
  int pending_line_ends_ = 0;
  std::size_t pending_control_bytes_ = 0;
  TimePoint last_read_time_;
};

}  // namespace grolk::bench
