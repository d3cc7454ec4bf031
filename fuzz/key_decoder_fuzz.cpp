// Any keyboard bytes, split into reads at any points, with pauses that let
// the ESC window end anywhere: the decoder never crashes, never makes more
// keys than it was given bytes, makes only well-formed key texts, and keeps
// a deadline that lies ahead of the clock. Fed all at one moment, whole or
// byte by byte, the bytes make the same keys; split with pauses, they still
// do as long as no window ended between the reads.
//
// Input script: a header byte per read, then the read's bytes. The header's
// low four bits give the length less one, bits 4–6 the pause before the
// read, and bit 7 asks for an expiry check at that moment first.

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz_support.h"

namespace grolk::fuzzing {
namespace {

// One key text as the decoder may make it: one byte, an extended key
// (code 0 and one identifying byte), or the bytes of one UTF-8 character.
bool IsWellFormedKey(const KeyText& key) {
  if (key.size() == 1) return true;
  if (key.empty() || key.size() > 4) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  if (lead == 0) return key.size() == 2;
  const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (key.size() != length) return false;
  for (std::size_t index = 1; index < key.size(); ++index) {
    if ((static_cast<unsigned char>(key[index]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// A decoder that checks every promise after each call it forwards.
class CheckedDecoder {
 public:
  void Feed(std::string_view bytes, TimePoint now) {
    NoteWhetherWindowEnded(now);
    bytes_fed_ += bytes.size();
    decoder_.Feed(bytes, now, keys_);
    CheckKeys();
    // Bytes whose window ends exactly now may still wait; none may wait
    // longer than one window from now.
    if (const auto deadline = decoder_.Deadline()) {
      Require(*deadline >= now, "after a feed no pending byte is overdue");
      Require(*deadline <= now + KeyDecoder::EscapeWindow, "no byte waits longer than the ESC window");
    }
  }
  void Expire(TimePoint now) {
    NoteWhetherWindowEnded(now);
    decoder_.Expire(now, keys_);
    CheckKeys();
    // An overdue deadline would make a caller that waits for it spin.
    if (const auto deadline = decoder_.Deadline()) {
      Require(*deadline > now, "after an expiry the deadline lies ahead");
    }
  }
  // No byte can follow any more: everything pending becomes keys.
  void Finish() {
    Expire(TimePoint::max());
    Require(!decoder_.Deadline(), "nothing is pending once every window has ended");
  }

  const std::vector<KeyText>& keys() const { return keys_; }
  bool window_ended() const { return window_ended_; }

 private:
  void NoteWhetherWindowEnded(TimePoint now) {
    if (const auto deadline = decoder_.Deadline(); deadline && now >= *deadline) window_ended_ = true;
  }
  void CheckKeys() {
    Require(keys_.size() <= bytes_fed_, "no more keys than bytes");
    for (; keys_checked_ < keys_.size(); ++keys_checked_) {
      Require(IsWellFormedKey(keys_[keys_checked_]), "every key text is well formed");
    }
  }

  KeyDecoder decoder_;
  std::vector<KeyText> keys_;
  std::size_t bytes_fed_ = 0;
  std::size_t keys_checked_ = 0;
  bool window_ended_ = false;
};

std::vector<KeyText> KeysFedWhole(std::string_view bytes) {
  CheckedDecoder decoder;
  decoder.Feed(bytes, ScriptStart);
  decoder.Finish();
  return decoder.keys();
}

std::vector<KeyText> KeysFedByteByByte(std::string_view bytes) {
  CheckedDecoder decoder;
  for (std::size_t index = 0; index < bytes.size(); ++index) decoder.Feed(bytes.substr(index, 1), ScriptStart);
  decoder.Finish();
  return decoder.keys();
}

void CheckScript(ScriptReader script) {
  CheckedDecoder split;
  std::string all_bytes;
  TimePoint now = ScriptStart;
  while (!script.AtEnd()) {
    const std::uint8_t header = script.TakeByte();
    now += PauseFor(static_cast<std::uint8_t>(header >> 4), KeyDecoder::EscapeWindow);
    if ((header & 0x80) != 0) split.Expire(now);
    const std::string_view bytes = script.TakeBytes((header & 0x0Fu) + 1u);
    all_bytes += bytes;
    split.Feed(bytes, now);
  }
  split.Finish();
  const std::vector<KeyText> whole = KeysFedWhole(all_bytes);
  Require(KeysFedByteByByte(all_bytes) == whole, "fed whole or byte by byte, bytes make the same keys");
  if (!split.window_ended()) {
    Require(split.keys() == whole, "split without a window ending, bytes make the same keys");
  }
}

}  // namespace
}  // namespace grolk::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  grolk::fuzzing::CheckScript(grolk::fuzzing::ScriptReader(data, size));
  return 0;
}
