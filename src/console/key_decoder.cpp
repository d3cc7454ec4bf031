#include "console/key_decoder.h"

#include <charconv>
#include <span>
#include <system_error>

namespace grolk {
namespace {

constexpr char EscapeByte = '\x1b';

template <typename Symbol>
struct KeyFor {
  Symbol symbol;
  ExtendedKey key;
};

// Final bytes that name a key whatever the parameters before them.
constexpr KeyFor<char> LetterKeys[] = {
    {'A', ExtendedKey::Up},    {'B', ExtendedKey::Down}, {'C', ExtendedKey::Right},
    {'D', ExtendedKey::Left},  {'H', ExtendedKey::Home}, {'F', ExtendedKey::End},
    {'P', ExtendedKey::F1},    {'Q', ExtendedKey::F2},   {'R', ExtendedKey::F3},
    {'S', ExtendedKey::F4},    {'Z', ExtendedKey::ShiftTab},
};

// The key numbers of CSI n ~.
constexpr KeyFor<unsigned> NumberedKeys[] = {
    {1, ExtendedKey::Home},   {2, ExtendedKey::Insert},   {3, ExtendedKey::Delete},
    {4, ExtendedKey::End},    {5, ExtendedKey::PageUp},   {6, ExtendedKey::PageDown},
    {7, ExtendedKey::Home},   {8, ExtendedKey::End},      {11, ExtendedKey::F1},
    {12, ExtendedKey::F2},    {13, ExtendedKey::F3},      {14, ExtendedKey::F4},
    {15, ExtendedKey::F5},    {17, ExtendedKey::F6},      {18, ExtendedKey::F7},
    {19, ExtendedKey::F8},    {20, ExtendedKey::F9},      {21, ExtendedKey::F10},
    {23, ExtendedKey::F11},   {24, ExtendedKey::F12},
};

// The Linux console's ESC [ [ letter.
constexpr KeyFor<char> LinuxFunctionKeys[] = {
    {'A', ExtendedKey::F1}, {'B', ExtendedKey::F2}, {'C', ExtendedKey::F3},
    {'D', ExtendedKey::F4}, {'E', ExtendedKey::F5},
};

// The key `symbol` stands for in `table`, or Unknown.
template <typename Symbol>
ExtendedKey Lookup(std::span<const KeyFor<Symbol>> table, Symbol symbol) {
  for (const auto& entry : table) {
    if (entry.symbol == symbol) return entry.key;
  }
  return ExtendedKey::Unknown;
}

// The key of CSI n ~ for the key number `number` (decimal digits).
ExtendedKey NumberedKey(std::string_view number) {
  unsigned value = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  if (error != std::errc{} || stop != end) return ExtendedKey::Unknown;
  return Lookup<unsigned>(NumberedKeys, value);
}

// The key a complete escape sequence stands for: ESC, the introducer ([ or
// O), parameter and intermediate bytes, and the final byte.
ExtendedKey SequenceKey(std::string_view sequence) {
  const char final_byte = sequence.back();
  const std::string_view middle = sequence.substr(2, sequence.size() - 3);
  if (sequence[1] == '[' && middle == "[") return Lookup<char>(LinuxFunctionKeys, final_byte);
  if (middle.find_first_not_of("0123456789;") != std::string_view::npos) {
    return ExtendedKey::Unknown;
  }
  if (final_byte == '~') return NumberedKey(middle.substr(0, middle.find(';')));
  return Lookup<char>(LetterKeys, final_byte);
}

bool InRange(char byte, unsigned char low, unsigned char high) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= low && value <= high;
}

bool IsParameterByte(char byte) { return InRange(byte, 0x30, 0x3F); }
bool IsIntermediateByte(char byte) { return InRange(byte, 0x20, 0x2F); }
bool IsFinalByte(char byte) { return InRange(byte, 0x40, 0x7E); }

// How many bytes the UTF-8 character that `lead` starts has, or 0 if no
// character starts with it (ASCII, continuation bytes, the overlong leads
// C0 and C1, and F5-FF, which would pass U+10FFFF).
std::size_t Utf8Length(char lead) {
  if (InRange(lead, 0xC2, 0xDF)) return 2;
  if (InRange(lead, 0xE0, 0xEF)) return 3;
  if (InRange(lead, 0xF0, 0xF4)) return 4;
  return 0;
}

// Whether `byte` may follow `lead` as the second byte of a character. The
// narrower ranges after E0, ED, F0 and F4 keep out overlong forms,
// surrogates and code points beyond U+10FFFF.
bool IsValidSecondByte(char lead, char byte) {
  switch (static_cast<unsigned char>(lead)) {
    case 0xE0: return InRange(byte, 0xA0, 0xBF);
    case 0xED: return InRange(byte, 0x80, 0x9F);
    case 0xF0: return InRange(byte, 0x90, 0xBF);
    case 0xF4: return InRange(byte, 0x80, 0x8F);
    default: return InRange(byte, 0x80, 0xBF);
  }
}

}  // namespace

KeyText ExtendedKeyText(ExtendedKey key) {
  return KeyText{'\0', static_cast<char>(key)};
}

void KeyDecoder::Feed(std::string_view bytes, TimePoint now, std::vector<KeyText>& keys) {
  Expire(now, keys);
  for (const char byte : bytes) Consume(byte, now, keys);
}

void KeyDecoder::Expire(TimePoint now, std::vector<KeyText>& keys) {
  const auto deadline = Deadline();
  if (deadline && now >= *deadline) FlushPending(keys);
}

std::optional<TimePoint> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return pending_since_ + EscapeWindow;
}

void KeyDecoder::Reset() {
  pending_.clear();
  state_ = State::Ground;
}

void KeyDecoder::Consume(char byte, TimePoint now, std::vector<KeyText>& keys) {
  if (Continue(byte, keys)) return;
  FlushPending(keys);
  Start(byte, now, keys);
}

bool KeyDecoder::Continue(char byte, std::vector<KeyText>& keys) {
  switch (state_) {
    case State::Ground:
      return false;
    case State::Escape:
      if (byte == '[') {
        state_ = State::SequenceEntry;
      } else if (byte == 'O') {
        state_ = State::Parameters;
      } else {
        return false;
      }
      pending_ += byte;
      return true;
    case State::SequenceEntry:
      if (byte != '[') return ContinueSequence(byte, keys);
      pending_ += byte;
      state_ = State::LinuxFunctionKey;
      return true;
    case State::Parameters:
    case State::Intermediates:
    case State::LinuxFunctionKey:
      return ContinueSequence(byte, keys);
    case State::Utf8Character:
      return ContinueUtf8(byte, keys);
  }
  return false;
}

bool KeyDecoder::ContinueSequence(char byte, std::vector<KeyText>& keys) {
  if (IsFinalByte(byte)) {
    pending_ += byte;
    keys.push_back(ExtendedKeyText(SequenceKey(pending_)));
    Reset();
    return true;
  }
  // Parameters come before intermediates, and ESC [ [ takes only its letter.
  const bool takes_parameters = state_ == State::SequenceEntry || state_ == State::Parameters;
  if (takes_parameters && IsParameterByte(byte)) {
    state_ = State::Parameters;
  } else if (state_ != State::LinuxFunctionKey && IsIntermediateByte(byte)) {
    state_ = State::Intermediates;
  } else {
    return false;
  }
  pending_ += byte;
  // Every byte from here on would make the sequence too long.
  if (pending_.size() >= MaxSequenceLength) FlushPending(keys);
  return true;
}

bool KeyDecoder::ContinueUtf8(char byte, std::vector<KeyText>& keys) {
  const char lead = pending_.front();
  const bool fits =
      pending_.size() == 1 ? IsValidSecondByte(lead, byte) : InRange(byte, 0x80, 0xBF);
  if (!fits) return false;
  pending_ += byte;
  if (pending_.size() == Utf8Length(lead)) {
    keys.push_back(pending_);
    Reset();
  }
  return true;
}

void KeyDecoder::Start(char byte, TimePoint now, std::vector<KeyText>& keys) {
  if (byte == EscapeByte) {
    state_ = State::Escape;
  } else if (Utf8Length(byte) != 0) {
    state_ = State::Utf8Character;
  } else {
    keys.emplace_back(1, byte);
    return;
  }
  pending_.assign(1, byte);
  pending_since_ = now;
}

void KeyDecoder::FlushPending(std::vector<KeyText>& keys) {
  switch (state_) {
    case State::Ground:
      return;
    case State::Escape:
      keys.emplace_back(1, EscapeByte);
      break;
    case State::SequenceEntry:
    case State::Parameters:
    case State::Intermediates:
    case State::LinuxFunctionKey:
      keys.push_back(ExtendedKeyText(ExtendedKey::Unknown));
      break;
    case State::Utf8Character:
      // Not a character after all: each byte is a key of its own.
      for (const char byte : pending_) keys.emplace_back(1, byte);
      break;
  }
  Reset();
}

}  // namespace grolk
