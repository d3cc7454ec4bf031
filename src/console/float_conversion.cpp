// Float conversions that come out the same with every C++ library.
#include "console/float_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace grolk {
namespace {

// A whole number of any size, in 32-bit limbs, the lowest first, with no
// zero limb on top: just what exact rounding to a float needs.
class WholeNumber {
 public:
  explicit WholeNumber(std::uint32_t value = 0) {
    if (value != 0) limbs_.push_back(value);
  }

  bool IsZero() const { return limbs_.empty(); }

  // The number of bits up to the highest one set; 0 for zero.
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + static_cast<int>(std::bit_width(limbs_.back()));
  }

  // The number times `factor`, plus `addend`.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // The number times 2^bits.
  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits <= 0) return;
    const auto whole_limbs = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t shifted = (limb << part) | carry;
        carry = limb >> (32 - part);
        limb = shifted;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole_limbs, 0);
  }

  // Takes `other`, which is not larger, away.
  void Subtract(const WholeNumber& other) {
    std::int64_t borrow = 0;
    for (std::size_t index = 0; index < limbs_.size(); ++index) {
      const std::int64_t taken = index < other.limbs_.size() ? other.limbs_[index] : 0;
      std::int64_t difference = std::int64_t{limbs_[index]} - taken - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      limbs_[index] = static_cast<std::uint32_t>(difference);
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  friend bool operator<=(const WholeNumber& left, const WholeNumber& right) {
    if (left.limbs_.size() != right.limbs_.size()) return left.limbs_.size() < right.limbs_.size();
    return !std::lexicographical_compare(right.limbs_.rbegin(), right.limbs_.rend(),
                                         left.limbs_.rbegin(), left.limbs_.rend());
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// The value of one decimal or hex digit.
std::uint32_t DigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<std::uint32_t>(digit - '0');
  if (digit >= 'a' && digit <= 'f') return static_cast<std::uint32_t>(digit - 'a' + 10);
  return static_cast<std::uint32_t>(digit - 'A' + 10);
}

WholeNumber WholeNumberOf(std::string_view digits, std::uint32_t radix) {
  WholeNumber number;
  for (const char digit : digits) number.MultiplyAdd(radix, DigitValue(digit));
  return number;
}

// The number times 10^power.
void ScaleByTen(WholeNumber& number, std::int64_t power) {
  for (std::int64_t step = 0; step < power; ++step) number.MultiplyAdd(10, 0);
}

// Single precision's layout: 23 stored significand bits, exponents up to
// 127, the smallest subnormal 2^-149.
constexpr int SignificandBits = 24;
constexpr int LargestExponent = 127;
constexpr int SmallestBitExponent = -149;

// numerator / denominator (not zero) with the sign given, rounded once to
// the nearest float, ties to even; nothing beyond single precision.
std::optional<float> RoundedQuotient(WholeNumber numerator, WholeNumber denominator,
                                     bool negative) {
  // Scaled by 2^shift, the quotient has 26 or 27 bits: two more than a
  // float keeps, the rest of the division telling whether anything is left.
  const int shift = 26 - (numerator.BitLength() - denominator.BitLength());
  if (shift > 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  std::uint64_t quotient = 0;
  for (int bit = 27; bit >= 0; --bit) {
    WholeNumber part = denominator;
    part.ShiftLeft(bit);
    if (part <= numerator) {
      numerator.Subtract(part);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  const bool inexact = !numerator.IsZero();

  // The value is (quotient + a fraction) × 2^-shift; the last bit kept has
  // the weight 2^lowest, lower for a subnormal than for a normal float.
  const int top = static_cast<int>(std::bit_width(quotient)) - 1 - shift;
  int lowest = std::max(top - (SignificandBits - 1), SmallestBitExponent);
  const int dropped = lowest + shift;
  std::uint64_t significand = 0;
  if (dropped < 40) {
    significand = quotient >> dropped;
    const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (inexact || (significand & 1) != 0))) ++significand;
  }
  if (significand == std::uint64_t{1} << SignificandBits) {
    significand >>= 1;
    ++lowest;
  }

  std::uint32_t bits = negative ? 0x8000'0000U : 0;
  if (significand >= std::uint64_t{1} << (SignificandBits - 1)) {
    const int biased_exponent = lowest + (SignificandBits - 1) + LargestExponent;
    if (biased_exponent > 2 * LargestExponent) return std::nullopt;
    bits |= static_cast<std::uint32_t>(biased_exponent) << (SignificandBits - 1);
    significand -= std::uint64_t{1} << (SignificandBits - 1);
  }
  bits |= static_cast<std::uint32_t>(significand);
  return BitCopy<float>(bits);
}

// A decimal text's parts: sign, all its digits, and the power of ten that
// scales them.
struct DecimalText {
  bool negative = false;
  std::string digits;
  std::int64_t power = 0;
};

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

DecimalText SplitDecimal(std::string_view text) {
  DecimalText parts;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    parts.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool after_point = false;
  while (!text.empty() && (IsDigit(text.front()) || (text.front() == '.' && !after_point))) {
    if (text.front() == '.') {
      after_point = true;
    } else {
      parts.digits += text.front();
      if (after_point) --parts.power;
    }
    text.remove_prefix(1);
  }
  if (text.empty() || (text.front() != 'e' && text.front() != 'E')) return parts;
  text.remove_prefix(1);
  bool exponent_negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    exponent_negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Held at a bound far beyond any float, so that no exponent overflows.
  constexpr std::int64_t ExponentLimit = 1'000'000'000;
  std::int64_t exponent = 0;
  for (; !text.empty() && IsDigit(text.front()); text.remove_prefix(1)) {
    exponent = std::min(exponent * 10 + (text.front() - '0'), ExponentLimit);
  }
  parts.power += exponent_negative ? -exponent : exponent;
  return parts;
}

// The nearest float to a decimal text, in the form the header describes.
std::optional<float> NearestFloatOfDecimal(std::string_view text) {
  DecimalText parts = SplitDecimal(text);
  const std::size_t first = parts.digits.find_first_not_of('0');
  if (first == std::string::npos) return parts.negative ? -0.0F : 0.0F;
  parts.digits.erase(0, first);
  // The value lies in [10^(magnitude-1), 10^magnitude): beyond 10^39 it is
  // past single precision, below 10^-46 under half the smallest subnormal.
  const std::int64_t magnitude = static_cast<std::int64_t>(parts.digits.size()) + parts.power;
  if (magnitude > 40) return std::nullopt;
  if (magnitude < -46) return parts.negative ? -0.0F : 0.0F;
  WholeNumber numerator = WholeNumberOf(parts.digits, 10);
  WholeNumber denominator(1);
  if (parts.power >= 0) {
    ScaleByTen(numerator, parts.power);
  } else {
    ScaleByTen(denominator, -parts.power);
  }
  return RoundedQuotient(std::move(numerator), std::move(denominator), parts.negative);
}

// The nearest float to a text of hex digits.
std::optional<float> NearestFloatOfHexadecimal(std::string_view text) {
  const WholeNumber value = WholeNumberOf(text, 16);
  if (value.IsZero()) return 0.0F;
  if (value.BitLength() > LargestExponent + 2) return std::nullopt;
  return RoundedQuotient(value, WholeNumber(1), false);
}

}  // namespace

std::optional<float> NearestFloatOf(std::string_view text, FloatNotation notation) {
  return notation == FloatNotation::Hexadecimal ? NearestFloatOfHexadecimal(text)
                                                : NearestFloatOfDecimal(text);
}

}  // namespace grolk
