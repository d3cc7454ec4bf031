// The number entry's conversion of its text to a single-precision value.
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
//
// Choices where the rules leave room:
// - Blanks (spaces and tabs) are ignored around the entry and anywhere
//   inside a decimal number, so "1 e 2" is 100; a suffix stands directly
//   after the number ("35 %" is refused). An &-integer is written without
//   blanks.
// - An &-integer that fits in 16 bits is a signed 16-bit number (&HFFFF is
//   -1); a wider one is its plain value (&H10000 is 65536, &HFFFFFFFF is
//   4294967295), an overflow only beyond single precision. The "%" and "&"
//   suffixes check that value. "&", "&H" and "&O" without digits are 0.
// - When an entry has several faults, a stray character is reported first,
//   then a suffix that does not fit the number, then an overflow.
// - A value too small for single precision becomes the nearest float, which
//   may be a subnormal or zero.
NumberConversion ConvertNumber(std::string_view entry);

}  // namespace grolk
