// The key decoder: terminal bytes in, one key text per key out.
#include "console/key_decoder.h"

#include <charconv>
#include <optional>
#include <span>
#include <system_error>

#include "console/keyboard_protocol.h"

namespace grolk {
namespace {

constexpr char EscapeByte = '\x1b';
constexpr char BellByte = '\a';
// The byte after ESC in ST, the String Terminator that ends a control string.
constexpr char StringTerminatorByte = '\\';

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

// The whole of `digits` as a decimal number, or nothing if it is not one.
std::optional<unsigned> DecimalNumber(std::string_view digits) {
  unsigned value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The key of CSI n ~ for the key number `number` (decimal digits).
ExtendedKey NumberedKey(std::string_view number) {
  const auto value = DecimalNumber(number);
  return value ? Lookup<unsigned>(NumberedKeys, *value) : ExtendedKey::Unknown;
}

// The rows of the PC keyboard, each with the scan code of its first key;
// Alt with a key gives that key's scan code as an extended key.
struct KeyboardRow {
  std::string_view keys;
  unsigned char first_code;
};
constexpr KeyboardRow KeyboardRows[] = {
    {"1234567890-=", 120},
    {"qwertyuiop[]", 16},
    {"asdfghjkl;'`", 30},
    {"\\zxcvbnm,./", 43},
};

// Alt with the keys that send a control character.
constexpr KeyFor<char> AltControlKeys[] = {
    {'\x7f', ExtendedKey::AltBackspace}, {'\b', ExtendedKey::AltBackspace},
    {'\r', ExtendedKey::AltEnter},       {'\n', ExtendedKey::AltEnter},
    {'\t', ExtendedKey::AltTab},
};

// The extended key of ESC followed by `byte`: Alt with the key that sends
// it, Shift left out (ESC A is Alt+A).
ExtendedKey AltKey(char byte) {
  const char key = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
  for (const auto& row : KeyboardRows) {
    const std::size_t position = row.keys.find(key);
    if (position != std::string_view::npos) {
      return static_cast<ExtendedKey>(row.first_code + position);
    }
  }
  return Lookup<char>(AltControlKeys, byte);
}

// The modifier bits of a progressive keyboard protocol key (its modifier
// parameter less one).
enum ModifierBit : unsigned {
  ShiftBit = 1,
  AltBit = 2,
  ControlBit = 4,
  SuperBit = 8,
  HyperBit = 16,
  MetaBit = 32,
  CapsLockBit = 64,
  NumLockBit = 128,
};

// A key as the progressive keyboard protocol sends it: CSI code ; modifiers u.
struct ProtocolKey {
  unsigned code = 0;
  unsigned modifiers = 0;  // ModifierBit values
};

// The number a parameter starts with, up to its first ':' (the further
// ':' parts are details the program has no use for), or nothing if it has
// no number there.
std::optional<unsigned> LeadingNumber(std::string_view parameter) {
  return DecimalNumber(parameter.substr(0, parameter.find(':')));
}

// The key of the parameters of CSI ... u, or nothing if they are malformed.
// Parameters after the modifiers are left out.
std::optional<ProtocolKey> ParseProtocolKey(std::string_view parameters) {
  if (parameters.find_first_not_of("0123456789:;") != std::string_view::npos) return std::nullopt;
  const std::size_t separator = parameters.find(';');
  const auto code = LeadingNumber(parameters.substr(0, separator));
  if (!code) return std::nullopt;
  if (separator == std::string_view::npos) return ProtocolKey{*code, 0};
  std::string_view rest = parameters.substr(separator + 1);
  rest = rest.substr(0, rest.find(';'));
  const auto modifiers = rest.empty() ? std::optional<unsigned>{1} : LeadingNumber(rest);
  if (!modifiers || *modifiers == 0) return std::nullopt;
  return ProtocolKey{*code, *modifiers - 1};
}

// The control character Ctrl with the key of `code` sends, as a terminal
// without the protocol sends it: Ctrl+letter and Ctrl with @ [ \ ] ^ _
// and the space bar.
std::optional<char> ControlCharacter(unsigned code) {
  if (code == ' ') return '\0';
  const bool has_control = (code >= '@' && code <= '_') || (code >= 'a' && code <= 'z');
  if (!has_control) return std::nullopt;
  return static_cast<char>(code & 0x1Fu);
}

// The key text of the character `code`: its UTF-8 bytes, or Unknown for a
// code that is no character a key types (C1 controls, surrogates, the
// private use area where the protocol numbers its function keys, and
// codes beyond U+10FFFF).
KeyText CharacterText(unsigned code) {
  const bool is_character = code < 0x80 || (code >= 0xA0 && code < 0xD800) ||
                            (code >= 0xF900 && code <= 0x10FFFF);
  if (!is_character) return ExtendedKeyText(ExtendedKey::Unknown);
  if (code < 0x80) return KeyText(1, static_cast<char>(code));
  auto byte = [](unsigned bits) { return static_cast<char>(bits); };
  if (code < 0x800) return {byte(0xC0 | (code >> 6)), byte(0x80 | (code & 0x3F))};
  if (code < 0x10000) {
    return {byte(0xE0 | (code >> 12)), byte(0x80 | ((code >> 6) & 0x3F)),
            byte(0x80 | (code & 0x3F))};
  }
  return {byte(0xF0 | (code >> 18)), byte(0x80 | ((code >> 12) & 0x3F)),
          byte(0x80 | ((code >> 6) & 0x3F)), byte(0x80 | (code & 0x3F))};
}

// The key text of a protocol key: the text the same key gives on a
// terminal without the protocol, where that text is one key. Alt (or Meta)
// with any key is its Alt key, Super and Hyper keys are Unknown: such keys
// type nothing. The lock keys change nothing.
KeyText ProtocolKeyText(ProtocolKey key) {
  const unsigned modifiers = key.modifiers & ~(CapsLockBit | NumLockBit);
  if ((modifiers & (AltBit | MetaBit)) != 0) {
    const bool ascii = key.code < 0x80;
    return ExtendedKeyText(ascii ? AltKey(static_cast<char>(key.code)) : ExtendedKey::Unknown);
  }
  if ((modifiers & (SuperBit | HyperBit)) != 0) return ExtendedKeyText(ExtendedKey::Unknown);
  if ((modifiers & ControlBit) != 0) {
    if (const auto control = ControlCharacter(key.code)) return KeyText(1, *control);
  }
  if ((modifiers & ShiftBit) != 0) {
    if (key.code == '\t') return ExtendedKeyText(ExtendedKey::ShiftTab);
    if (key.code >= 'a' && key.code <= 'z') return CharacterText(key.code - 'a' + 'A');
  }
  return CharacterText(key.code);
}

// The key a complete escape sequence stands for: ESC, the introducer ([ or
// O), parameter and intermediate bytes, and the final byte.
KeyText SequenceKeyText(std::string_view sequence) {
  const char final_byte = sequence.back();
  const std::string_view middle = sequence.substr(2, sequence.size() - 3);
  if (sequence[1] == '[' && final_byte == 'u') {
    const auto key = ParseProtocolKey(middle);
    return key ? ProtocolKeyText(*key) : ExtendedKeyText(ExtendedKey::Unknown);
  }
  if (sequence[1] == '[' && middle == "[") {
    return ExtendedKeyText(Lookup<char>(LinuxFunctionKeys, final_byte));
  }
  if (middle.find_first_not_of("0123456789;") != std::string_view::npos) {
    return ExtendedKeyText(ExtendedKey::Unknown);
  }
  if (final_byte == '~') return ExtendedKeyText(NumberedKey(middle.substr(0, middle.find(';'))));
  return ExtendedKeyText(Lookup<char>(LetterKeys, final_byte));
}

// Whether ESC and `byte` begin a control string: DCS, SOS, OSC, PM or APC.
bool IsStringIntroducer(char byte) {
  return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_';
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
  for (const char byte : bytes) Consume(byte, keys);
  if (!bytes.empty()) last_byte_at_ = now;
}

void KeyDecoder::Expire(TimePoint now, std::vector<KeyText>& keys) {
  const auto deadline = Deadline();
  if (deadline && now >= *deadline) FlushPending(keys);
}

std::optional<TimePoint> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return last_byte_at_ + EscapeWindow;
}

void KeyDecoder::Reset() {
  pending_.clear();
  truncated_ = false;
  state_ = State::Ground;
}

void KeyDecoder::Consume(char byte, std::vector<KeyText>& keys) {
  if (Continue(byte, keys)) return;
  FlushPending(keys);
  Start(byte, keys);
}

bool KeyDecoder::Continue(char byte, std::vector<KeyText>& keys) {
  switch (state_) {
    case State::Ground:
      return false;
    case State::Escape:
      return ContinueEscape(byte, keys);
    case State::CsiEntry:
      if (byte != '[') return ContinueSequence(byte, keys);
      Keep(byte);
      state_ = State::LinuxFunctionKey;
      return true;
    case State::Ss3Entry:
    case State::Parameters:
    case State::Intermediates:
    case State::LinuxFunctionKey:
      return ContinueSequence(byte, keys);
    case State::StringEntry:
    case State::StringBody:
    case State::StringEscape:
      return ContinueString(byte, keys);
    case State::Utf8Character:
      return ContinueUtf8(byte, keys);
  }
  return false;
}

bool KeyDecoder::ContinueEscape(char byte, std::vector<KeyText>& keys) {
  // A second ESC is the ESC key again, so a quick double ESC is two keys.
  if (byte == EscapeByte) return false;
  pending_ += byte;
  if (byte == '[') {
    state_ = State::CsiEntry;
  } else if (byte == 'O') {
    state_ = State::Ss3Entry;
  } else if (IsStringIntroducer(byte)) {
    state_ = State::StringEntry;
  } else if (Utf8Length(byte) != 0) {
    state_ = State::Utf8Character;
  } else {
    Complete(ExtendedKeyText(AltKey(byte)), keys);
  }
  return true;
}

bool KeyDecoder::ContinueSequence(char byte, std::vector<KeyText>& keys) {
  if (IsFinalByte(byte)) {
    if (IsQueryAnswer(byte)) {
      // The terminal's answer to a query the program sent: no key.
      Reset();
      return true;
    }
    Keep(byte);
    Complete(truncated_ ? ExtendedKeyText(ExtendedKey::Unknown) : SequenceKeyText(pending_), keys);
    return true;
  }
  // Parameters come before intermediates, and ESC [ [ takes only its letter.
  const bool takes_parameters =
      state_ == State::CsiEntry || state_ == State::Ss3Entry || state_ == State::Parameters;
  if (takes_parameters && IsParameterByte(byte)) {
    state_ = State::Parameters;
  } else if (state_ != State::LinuxFunctionKey && IsIntermediateByte(byte)) {
    state_ = State::Intermediates;
  } else {
    return false;
  }
  Keep(byte);
  return true;
}

bool KeyDecoder::IsQueryAnswer(char final_byte) const {
  // Kept bytes hold the start of even a sequence too long to keep whole.
  return state_ == State::Parameters && pending_.starts_with(KeyboardProtocolAnswerIntroducer) &&
         (final_byte == FlagsAnswerEnd || final_byte == DeviceAttributesAnswerEnd);
}

bool KeyDecoder::ContinueString(char byte, std::vector<KeyText>& keys) {
  if (state_ == State::StringEscape) {
    if (byte == StringTerminatorByte) {
      Complete(ExtendedKeyText(ExtendedKey::Unknown), keys);
      return true;
    }
    // Not ST: the string is over as it stands, and its ESC begins a key
    // that this byte may continue.
    keys.push_back(UnterminatedStringKey());
    Reset();
    pending_.assign(1, EscapeByte);
    state_ = State::Escape;
    return ContinueEscape(byte, keys);
  }
  if (byte == BellByte) {
    Complete(ExtendedKeyText(ExtendedKey::Unknown), keys);
  } else if (byte == EscapeByte) {
    state_ = State::StringEscape;
  } else {
    // The body is skipped; its first byte is kept only to tell an empty
    // string from one that has begun.
    if (state_ == State::StringEntry) pending_ += byte;
    state_ = State::StringBody;
  }
  return true;
}

bool KeyDecoder::ContinueUtf8(char byte, std::vector<KeyText>& keys) {
  const std::string_view character = Utf8Bytes();
  const char lead = character.front();
  const bool fits =
      character.size() == 1 ? IsValidSecondByte(lead, byte) : InRange(byte, 0x80, 0xBF);
  if (!fits) return false;
  pending_ += byte;
  if (character.size() + 1 == Utf8Length(lead)) {
    const bool after_escape = pending_.front() == EscapeByte;
    Complete(after_escape ? ExtendedKeyText(ExtendedKey::Unknown) : pending_, keys);
  }
  return true;
}

void KeyDecoder::Start(char byte, std::vector<KeyText>& keys) {
  if (byte == EscapeByte) {
    state_ = State::Escape;
  } else if (Utf8Length(byte) != 0) {
    state_ = State::Utf8Character;
  } else {
    keys.emplace_back(1, byte);
    return;
  }
  pending_.assign(1, byte);
}

void KeyDecoder::Keep(char byte) {
  if (pending_.size() < MaxSequenceLength) {
    pending_ += byte;
  } else {
    truncated_ = true;
  }
}

void KeyDecoder::Complete(KeyText key, std::vector<KeyText>& keys) {
  keys.push_back(std::move(key));
  Reset();
}

KeyText KeyDecoder::UnterminatedStringKey() const {
  // Nothing after the introducer: it was an Alt key, typed.
  const bool empty = pending_.size() == 2;
  return ExtendedKeyText(empty ? AltKey(pending_[1]) : ExtendedKey::Unknown);
}

std::string_view KeyDecoder::Utf8Bytes() const {
  std::string_view bytes = pending_;
  if (bytes.front() == EscapeByte) bytes.remove_prefix(1);
  return bytes;
}

void KeyDecoder::FlushPending(std::vector<KeyText>& keys) {
  switch (state_) {
    case State::Ground:
      return;
    case State::Escape:
      keys.emplace_back(1, EscapeByte);
      break;
    case State::CsiEntry:
    case State::Ss3Entry:
      // ESC [ or ESC O and nothing more: the Alt key, typed.
      keys.push_back(ExtendedKeyText(AltKey(pending_[1])));
      break;
    case State::Parameters:
    case State::Intermediates:
    case State::LinuxFunctionKey:
      keys.push_back(ExtendedKeyText(ExtendedKey::Unknown));
      break;
    case State::StringEntry:
    case State::StringBody:
      keys.push_back(UnterminatedStringKey());
      break;
    case State::StringEscape:
      keys.push_back(UnterminatedStringKey());
      keys.emplace_back(1, EscapeByte);
      break;
    case State::Utf8Character:
      if (pending_.front() == EscapeByte) {
        // Alt with a broken character is still one Alt key.
        keys.push_back(ExtendedKeyText(ExtendedKey::Unknown));
      } else {
        // Not a character after all: each byte is a key of its own.
        for (const char byte : pending_) keys.emplace_back(1, byte);
      }
      break;
  }
  Reset();
}

}  // namespace grolk
