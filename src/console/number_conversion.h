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
// - Blanks (spaces and tabs) are ignored anywhere in a decimal entry, so
//   "1 e 2" is 100 and "35 %" is 35. An &-integer is written without blanks;
//   blanks may only stand around it and between it and its suffix.
// - An &-integer of at most 16 bits is a signed 16-bit number (&HFFFF is -1),
//   one of at most 32 bits a signed 32-bit number (&HFFFFFFFF is -1,
//   &H10000 is 65536); a larger one is an overflow. "&", "&H" and "&O"
//   without digits are 0.
// - When an entry has several faults, a stray character is reported first,
//   then a suffix that does not fit the number, then an overflow.
// - A value too small for single precision becomes the nearest float, which
//   may be a subnormal or zero.
NumberConversion ConvertNumber(std::string_view entry);

}  // namespace grolk
