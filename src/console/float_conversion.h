// Float conversions that come out the same with every C++ library the
// program is built with: a bit copy between types of one size, and the
// nearest float to a text, computed here rather than by the library, whose
// text conversions differ between systems (in locales, and in rounding).
#pragma once

#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace grolk {

// The object representation of `from` read as a `To` of the same size.
template <typename To, typename From>
To BitCopy(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}

// How the digits of a number text are written.
enum class FloatNotation {
  Decimal,      // an optional sign, digits, an optional point and digits, an optional exponent
  Hexadecimal,  // hex digits alone: a whole number
};

// The float nearest to `text`, correctly rounded, read the same in every
// locale; a value too small becomes the nearest subnormal or zero. Nothing
// when the value rounds beyond single precision.
std::optional<float> NearestFloatOf(std::string_view text, FloatNotation notation);

}  // namespace grolk
