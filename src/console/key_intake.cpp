// The keyboard queue: bytes stamped with their arrival in, keys out.
#include "console/key_intake.h"

#include <string_view>
#include <utility>
#include <vector>

namespace grolk {

void KeyIntake::Arrive(std::string bytes, TimePoint arrived_at) {
  // An empty chunk would make any_byte_undecoded() true and hold Expire back until the next
  // Decode.
  if (bytes.empty()) return;
  chunks_.push_back({std::move(bytes), 0, arrived_at});
}

void KeyIntake::Decode(Extent extent) {
  std::vector<KeyText> decoded;
  while (!chunks_.empty()) {
    Chunk& chunk = chunks_.front();
    while (chunk.next < chunk.bytes.size()) {
      // Checked before each byte, so one byte may still queue several keys. Returning here leaves
      // the chunk in front with its position, and the next call resumes at the same byte.
      if (extent == Extent::UntilAKeyWaits && !keys_.empty()) return;
      decoder_.Feed(std::string_view(chunk.bytes).substr(chunk.next, 1), chunk.arrived_at, decoded);
      ++chunk.next;
      Enqueue(decoded);
    }
    chunks_.pop_front();
  }
}

void KeyIntake::Expire(TimePoint now) {
  if (!chunks_.empty() || !decoder_.Deadline()) return;
  std::vector<KeyText> decoded;
  decoder_.Expire(now, decoded);
  Enqueue(decoded);
}

void KeyIntake::ExpireAll() {
  // The latest possible time passes any deadline, but Expire still does nothing while chunks
  // remain, so Decode with AllBytes has to run first.
  Expire(TimePoint::max());
}

KeyText KeyIntake::Take() {
  if (keys_.empty()) return {};
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyIntake::Discard() {
  decoder_.Reset();
  chunks_.clear();
  keys_.clear();
}

// Queues the decoded keys; past MaxWaitingKeys the oldest give way.
void KeyIntake::Enqueue(std::vector<KeyText>& decoded) {
  for (auto& key : decoded) {
    keys_.push_back(std::move(key));
    if (keys_.size() > MaxWaitingKeys) keys_.pop_front();
  }
  // Decode passes the same vector for its next byte; keys left in it would be queued again.
  decoded.clear();
}

}  // namespace grolk
