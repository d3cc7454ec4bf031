#include "console/key_decoder.h"

namespace grolk {

// Placeholder until the decoder is written: every byte is a key.
void KeyDecoder::Feed(std::string_view bytes, TimePoint, std::vector<KeyText>& keys) {
  for (char c : bytes) keys.emplace_back(1, c);
}

void KeyDecoder::Expire(TimePoint, std::vector<KeyText>&) {}

std::optional<TimePoint> KeyDecoder::Deadline() const {
  return std::nullopt;
}

void KeyDecoder::Reset() {
  pending_.clear();
}

}  // namespace grolk
