#pragma once

#include <string_view>

namespace grolk {

// Why an entry was refused; None when it was accepted.
enum class NumberError { None, RedoFromStart, Overflow, TypeMismatch };

struct NumberConversion {
  NumberError error = NumberError::None;
  float value = 0.0F;  // the accepted value; 0 when refused
};

// Converts a typed entry into the nearest single-precision value by the
// number-entry rules: blanks ignored, decimal with E/D exponent, &H/&O/&
// integers, the ! # % & suffixes, and no digits meaning 0.
NumberConversion ConvertNumber(std::string_view entry);

}  // namespace grolk
