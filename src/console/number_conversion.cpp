#include "console/number_conversion.h"

#include <charconv>

namespace grolk {

// Placeholder until the conversion is written: plain decimals only.
NumberConversion ConvertNumber(std::string_view entry) {
  if (entry.empty()) return {};
  float value = 0;
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
  if (error != std::errc() || end != entry.data() + entry.size()) return {NumberError::RedoFromStart, 0};
  return {NumberError::None, value};
}

}  // namespace grolk
