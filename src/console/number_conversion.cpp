// The number entry's conversion of its text to a single-precision value.
#include "console/number_conversion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "console/float_conversion.h"

namespace grolk {
namespace {

// The first magnitude too large for any whole number a suffix accepts
// (32 bits); integer digits beyond it are not counted further.
constexpr std::uint64_t IntegerCap = std::uint64_t{1} << 32;

// Exponents are held at this bound: no entry is long enough for its digits
// to move the point anywhere near as far, so the bound never changes a result.
constexpr std::uint64_t ExponentLimit = 1'000'000'000;

// Significant digits handed on to the conversion. More than any float
// halfway point needs, so keeping only these plus one sticky nonzero digit
// still rounds exactly as the whole string would.
constexpr std::size_t MaxSignificantDigits = 150;

// A value written as 0.d... × 10^scale: above this scale it is at least
// 10^39 and beyond single precision; below the smaller one it is under
// 10^-46, less than half the smallest subnormal, and rounds to zero.
constexpr std::int64_t LargestScale = 39;
constexpr std::int64_t SmallestScale = -45;

NumberConversion Accepted(float value) { return {NumberError::None, value}; }

NumberConversion Refused(NumberError error) { return {error, 0.0F}; }

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

bool IsDecimalDigit(char character) { return character >= '0' && character <= '9'; }

bool IsOctalDigit(char character) { return character >= '0' && character <= '7'; }

bool IsHexDigit(char character) {
  return IsDecimalDigit(character) || (character >= 'a' && character <= 'f') ||
         (character >= 'A' && character <= 'F');
}

// The value of one decimal, octal or hex digit.
std::uint64_t DigitValue(char character) {
  if (IsDecimalDigit(character)) return static_cast<std::uint64_t>(character - '0');
  if (character >= 'a') return static_cast<std::uint64_t>(character - 'a' + 10);
  return static_cast<std::uint64_t>(character - 'A' + 10);
}

// The value of the digits in the given radix, held at cap once it reaches it,
// so that any number of digits is read without overflow.
std::uint64_t SaturatingValue(std::string_view digits, std::uint64_t radix, std::uint64_t cap) {
  std::uint64_t value = 0;
  for (const char digit : digits) {
    if (value >= cap) return cap;
    value = value * radix + DigitValue(digit);
  }
  return value < cap ? value : cap;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (const char character : text) {
    if (!IsBlank(character)) kept += character;
  }
  return kept;
}

// Removes and returns the longest front of text whose characters all pass
// is_wanted.
template <typename Predicate>
std::string_view TakeWhile(std::string_view& text, Predicate is_wanted) {
  std::size_t length = 0;
  while (length < text.size() && is_wanted(text[length])) ++length;
  const std::string_view taken = text.substr(0, length);
  text.remove_prefix(length);
  return taken;
}

// Removes and returns the first character of text if it is one of choices.
std::optional<char> TakeOneOf(std::string_view& text, std::string_view choices) {
  if (text.empty() || choices.find(text.front()) == std::string_view::npos) return std::nullopt;
  const char taken = text.front();
  text.remove_prefix(1);
  return taken;
}

template <typename Integer>
bool FitsIn(std::optional<std::int64_t> whole) {
  return whole && *whole >= std::numeric_limits<Integer>::min() &&
         *whole <= std::numeric_limits<Integer>::max();
}

// Judges what follows the number: nothing, or one suffix standing directly
// after it. "!" and "#" go with any number; "%" and "&" only with a whole
// number (given when the number was written as one) that fits 16 or 32 bits.
NumberError CheckSuffix(std::string_view rest, std::optional<std::int64_t> whole) {
  if (rest.empty()) return NumberError::None;
  if (rest.size() > 1) return NumberError::RedoFromStart;
  switch (rest.front()) {
    case '!':
    case '#':
      return NumberError::None;
    case '%':
      return FitsIn<std::int16_t>(whole) ? NumberError::None : NumberError::TypeMismatch;
    case '&':
      return FitsIn<std::int32_t>(whole) ? NumberError::None : NumberError::TypeMismatch;
    default:
      return NumberError::RedoFromStart;
  }
}

// The digits as hex digits of the same value. Octal digits carry three
// bits each: read from the right, every four bits make one hex digit.
std::string HexDigitsOf(std::string_view digits, std::uint64_t radix) {
  if (radix == 16) return std::string(digits);
  constexpr std::string_view HexDigits = "0123456789ABCDEF";
  std::string hex;
  std::uint64_t bits = 0;
  int bit_count = 0;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    bits |= DigitValue(*digit) << bit_count;
    bit_count += 3;
    for (; bit_count >= 4; bit_count -= 4, bits >>= 4) hex += HexDigits[bits & 0xF];
  }
  if (bit_count > 0) hex += HexDigits[static_cast<std::size_t>(bits)];
  std::reverse(hex.begin(), hex.end());
  return hex;
}

// The float nearest to an &-integer wider than 16 bits, its plain value;
// nothing when that is beyond single precision.
std::optional<float> NearestFloatOfDigits(std::string_view digits, std::uint64_t radix) {
  return NearestFloatOf(HexDigitsOf(digits, radix), FloatNotation::Hexadecimal);
}

// Converts what follows the "&": H and hex digits, O and octal digits, or
// octal digits alone, then an optional suffix. No digits at all is 0. A
// value that fits in 16 bits is a signed 16-bit number; a wider one is its
// plain value.
NumberConversion ConvertPrefixedInteger(std::string_view text) {
  std::uint64_t radix = 8;
  if (TakeOneOf(text, "Hh")) {
    radix = 16;
  } else {
    TakeOneOf(text, "Oo");
  }
  const std::string_view digits = TakeWhile(text, radix == 16 ? IsHexDigit : IsOctalDigit);
  const std::uint64_t bits = SaturatingValue(digits, radix, IntegerCap);
  const bool is_short = bits <= 0xFFFF;
  const auto whole = is_short ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                              : static_cast<std::int64_t>(bits);
  if (const NumberError error = CheckSuffix(text, whole); error != NumberError::None) {
    return Refused(error);
  }
  if (is_short) return Accepted(static_cast<float>(whole));
  const std::optional<float> value = NearestFloatOfDigits(digits, radix);
  if (!value) return Refused(NumberError::Overflow);
  return Accepted(*value);
}

// The pieces of a decimal number, in the order they are written.
struct DecimalParts {
  bool negative = false;
  std::string_view integer_digits;
  bool has_point = false;
  std::string_view fraction_digits;
  bool has_exponent = false;
  bool exponent_negative = false;
  std::string_view exponent_digits;
  std::string_view rest;  // whatever follows the number
};

// Zero with the sign the number was written with.
NumberConversion ZeroOf(const DecimalParts& parts) {
  return Accepted(parts.negative ? -0.0F : 0.0F);
}

// Splits a blank-free decimal entry into its parts; every part may be absent.
DecimalParts SplitDecimal(std::string_view text) {
  DecimalParts parts;
  parts.negative = TakeOneOf(text, "+-") == '-';
  parts.integer_digits = TakeWhile(text, IsDecimalDigit);
  parts.has_point = TakeOneOf(text, ".").has_value();
  parts.fraction_digits = TakeWhile(text, IsDecimalDigit);
  parts.has_exponent = TakeOneOf(text, "EeDd").has_value();
  if (parts.has_exponent) {
    parts.exponent_negative = TakeOneOf(text, "+-") == '-';
    parts.exponent_digits = TakeWhile(text, IsDecimalDigit);
  }
  parts.rest = text;
  return parts;
}

// The number as a whole number, when it was written as one (no point, no
// exponent); magnitudes past 32 bits are held at IntegerCap.
std::optional<std::int64_t> WholeNumberOf(const DecimalParts& parts) {
  if (parts.has_point || parts.has_exponent) return std::nullopt;
  const auto magnitude =
      static_cast<std::int64_t>(SaturatingValue(parts.integer_digits, 10, IntegerCap));
  return parts.negative ? -magnitude : magnitude;
}

// The written exponent, held at ExponentLimit either way; 0 when absent.
std::int64_t ExponentOf(const DecimalParts& parts) {
  const auto magnitude =
      static_cast<std::int64_t>(SaturatingValue(parts.exponent_digits, 10, ExponentLimit));
  return parts.exponent_negative ? -magnitude : magnitude;
}

// Appends the leading significant digits to text; any dropped digits end in
// a nonzero one, which a single trailing 1 stands for.
void AppendKeptDigits(std::string& text, std::string_view significant) {
  text += significant.substr(0, MaxSignificantDigits);
  if (significant.size() > MaxSignificantDigits) text += '1';
}

// Rounds the decimal number once to the nearest float, by handing the
// correctly rounding float conversion a normal form "-0.<digits>e<scale>"
// whose scale is already known to be within reach of single precision.
NumberConversion NearestFloat(const DecimalParts& parts) {
  const std::string digits = std::string(parts.integer_digits) + std::string(parts.fraction_digits);
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return ZeroOf(parts);
  const std::size_t last = digits.find_last_not_of('0');
  const std::int64_t scale = static_cast<std::int64_t>(parts.integer_digits.size()) -
                             static_cast<std::int64_t>(first) + ExponentOf(parts);
  if (scale > LargestScale) return Refused(NumberError::Overflow);
  if (scale < SmallestScale) return ZeroOf(parts);

  std::string normal = parts.negative ? "-0." : "0.";
  AppendKeptDigits(normal, std::string_view(digits).substr(first, last - first + 1));
  normal += 'e';
  normal += std::to_string(scale);

  const std::optional<float> value = NearestFloatOf(normal, FloatNotation::Decimal);
  if (!value) return Refused(NumberError::Overflow);
  return Accepted(*value);
}

// Whether a blank stands right before the first suffix character, where
// the suffix would no longer stand directly after the number.
bool HasBlankBeforeSuffix(std::string_view text) {
  const std::size_t suffix = text.find_first_of("!#%&");
  return suffix != std::string_view::npos && suffix > 0 && IsBlank(text[suffix - 1]);
}

NumberConversion ConvertDecimal(std::string_view text) {
  if (HasBlankBeforeSuffix(text)) return Refused(NumberError::RedoFromStart);
  const std::string compact = WithoutBlanks(text);
  const DecimalParts parts = SplitDecimal(compact);
  if (const NumberError error = CheckSuffix(parts.rest, WholeNumberOf(parts));
      error != NumberError::None) {
    return Refused(error);
  }
  return NearestFloat(parts);
}

}  // namespace

NumberConversion ConvertNumber(std::string_view entry) {
  const std::string_view trimmed = TrimBlanks(entry);
  if (!trimmed.empty() && trimmed.front() == '&') return ConvertPrefixedInteger(trimmed.substr(1));
  return ConvertDecimal(trimmed);
}

}  // namespace grolk
