// The progressive keyboard protocol at start: the bytes that ask the terminal
// for it, push and pop its flags, and the detector that reads the answers.
#include "console/keyboard_protocol.h"

#include <algorithm>

namespace grolk {
namespace {

constexpr char EscapeByte = '\x1b';

bool IsAnswerParameter(char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

}  // namespace

KeyboardProtocolDetector::KeyboardProtocolDetector(TimePoint sent_at, Duration answer_timeout)
    : deadline_(sent_at + answer_timeout) {}

void KeyboardProtocolDetector::Feed(std::string_view bytes, TimePoint now) {
  // Runs before the bytes are looked at, so an answer arriving at or after the deadline is kept as
  // keys, behind any bytes held earlier.
  Expire(now);
  for (const char byte : bytes) Consume(byte, now);
}

void KeyboardProtocolDetector::Expire(TimePoint now) {
  if (support_ == KeyboardProtocolSupport::Undecided && now >= deadline_) {
    Decide(KeyboardProtocolSupport::NotSupported);
  }
}

std::vector<ArrivedBytes> KeyboardProtocolDetector::TakeKeys() {
  std::vector<ArrivedBytes> keys;
  // Leaves keys_ empty for the next call. Bytes still held in pending_ are not handed out yet.
  keys.swap(keys_);
  return keys;
}

void KeyboardProtocolDetector::Consume(char byte, TimePoint now) {
  if (support_ != KeyboardProtocolSupport::Undecided) {
    KeepKey(byte, now);
    return;
  }
  if (pending_.empty() && byte != EscapeByte) {
    KeepKey(byte, now);
    return;
  }
  pending_ += byte;
  pending_arrivals_.push_back(now);
  // The earlier bytes already passed IsAnswerStart, so length and final byte settle it: ESC [ ? 1
  // u has 5 bytes, more than the introducer's 3.
  const bool complete = pending_.size() > KeyboardProtocolAnswerIntroducer.size() &&
                        (byte == FlagsAnswerEnd || byte == DeviceAttributesAnswerEnd);
  if (complete) {
    ReadAnswer();
  } else if (!IsAnswerStart()) {
    // No answer after all: the bytes before this one were keys, and this
    // one may begin an answer of its own.
    pending_.pop_back();
    pending_arrivals_.pop_back();
    KeepPending();
    // Goes one level deep only, since pending_ is now empty: the byte is kept as a key or, if ESC,
    // held. In ESC ESC [ the first ESC becomes a key and the second starts afresh.
    Consume(byte, now);
  }
}

bool KeyboardProtocolDetector::IsAnswerStart() const {
  if (pending_.size() > MaxAnswerLength) return false;
  // A partial introducer is compared only as far as it goes: ESC [ is checked on 2 bytes, and the
  // loop below has nothing to do.
  const std::size_t introduced = std::min(pending_.size(), KeyboardProtocolAnswerIntroducer.size());
  if (std::string_view(pending_).substr(0, introduced) != KeyboardProtocolAnswerIntroducer.substr(0, introduced)) {
    return false;
  }
  for (std::size_t index = introduced; index < pending_.size(); ++index) {
    if (!IsAnswerParameter(pending_[index])) return false;
  }
  return true;
}

void KeyboardProtocolDetector::ReadAnswer() {
  const bool flags_answer = pending_.back() == FlagsAnswerEnd;
  // Cleared before Decide, which would otherwise pass the answer on as typed keys.
  pending_.clear();
  pending_arrivals_.clear();
  if (flags_answer) {
    // Decides nothing yet: the device attributes answer is still due and must be consumed too. If
    // it misses the deadline, the result is NotSupported despite this flag.
    flags_answered_ = true;
  } else {
    Decide(flags_answered_ ? KeyboardProtocolSupport::Supported
                           : KeyboardProtocolSupport::NotSupported);
  }
}

void KeyboardProtocolDetector::KeepKey(char byte, TimePoint now) {
  // Bytes with equal times share an entry. ESC held at 10 ms and x at 30 ms make two, which
  // preserves the gap between them.
  if (keys_.empty() || keys_.back().arrived_at != now) keys_.push_back({std::string(), now});
  keys_.back().bytes += byte;
}

void KeyboardProtocolDetector::KeepPending() {
  for (std::size_t index = 0; index < pending_.size(); ++index) {
    KeepKey(pending_[index], pending_arrivals_[index]);
  }
  pending_.clear();
  pending_arrivals_.clear();
}

void KeyboardProtocolDetector::Decide(KeyboardProtocolSupport support) {
  support_ = support;
  KeepPending();
}

}  // namespace grolk
