// What a pseudo-terminal session received, byte by byte, with arrival times.
#include "pacing/transcript.h"

namespace grolk::bench {

namespace {

constexpr char Escape = '\x1b';

bool IsPrintable(char byte) {
  return byte >= ' ' && byte <= '~';
}

// The last byte of a control sequence (ESC [ parameters intermediates final).
bool IsFinalByte(char byte) {
  return byte >= '@' && byte <= '~';
}

// Bytes that may stand between ESC and the final byte of a short sequence.
bool IsIntermediateByte(char byte) {
  return byte >= ' ' && byte <= '/';
}

}  // namespace

void Transcript::Feed(const OutputChunk& chunk) {
  for (const char byte : chunk.bytes) Take(byte, chunk.time);
  last_read_time_ = chunk.time;
}

void Transcript::Take(char byte, TimePoint time) {
  switch (state_) {
    case State::Text:
      if (IsPrintable(byte)) {
        characters_.push_back({byte, time, pending_line_ends_, pending_control_bytes_});
        text_ += byte;
        pending_line_ends_ = 0;
        pending_control_bytes_ = 0;
        return;
      }
      if (byte == Escape) state_ = State::Escape;
      if (byte == '\n') ++pending_line_ends_;
      break;
    case State::Escape:
      if (byte == '[') {
        state_ = State::ControlSequence;
      } else if (!IsIntermediateByte(byte)) {
        state_ = State::Text;
      }
      break;
    case State::ControlSequence:
      if (IsFinalByte(byte)) state_ = State::Text;
      break;
  }
  ++pending_control_bytes_;
}

}  // namespace grolk::bench
