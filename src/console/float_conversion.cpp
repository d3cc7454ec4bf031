// Float conversions every C++ library the program is built with provides.
#include "console/float_conversion.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace grolk {
namespace {

// The "C" locale, made once: its decimal point is "." whatever the
// program's locale is.
locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
  return classic;
}

}  // namespace

std::optional<float> NearestFloatOf(std::string_view text, FloatNotation notation) {
  const std::string prefix = notation == FloatNotation::Hexadecimal ? "0x" : "";
  const std::string terminated = prefix + std::string(text);
  const float value = strtof_l(terminated.c_str(), nullptr, ClassicLocale());
  // An overflow gives infinity; some libraries flag it as a range error and
  // some (in hexadecimal) do not, so the value itself is what tells.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace grolk
