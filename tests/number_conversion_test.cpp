// Tests of the number conversion: a table of entries and their results.
#include "console/number_conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace grolk {
namespace {

using namespace std::string_literals;

// Short names keep each row of the tables below on one line.
constexpr NumberError None = NumberError::None;
constexpr NumberError Redo = NumberError::RedoFromStart;
constexpr NumberError Overflow = NumberError::Overflow;
constexpr NumberError Mismatch = NumberError::TypeMismatch;

struct EntryCase {
  // A std::string, not a C string, because one entry has a NUL in the middle.
  std::string entry;
  NumberError error;
  float value;  // 0 for every refused entry
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The quotes
// make blank and empty entries visible.
void PrintTo(const EntryCase& entry_case, std::ostream* out) {
  *out << '"' << entry_case.entry << '"';
}

class ConvertNumberTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ConvertNumberTest, GivesTheErrorAndValue) {
  const NumberConversion result = ConvertNumber(GetParam().entry);
  EXPECT_EQ(result.error, GetParam().error);
  EXPECT_EQ(result.value, GetParam().value);
}

// D marks an exponent just as E does, and an exponent without digits counts as 0: "2.5e-" is 2.5.
const EntryCase DecimalCases[] = {
    {"35", None, 35.0F},    {"-5", None, -5.0F},   {"+5", None, 5.0F},        {"1.5", None, 1.5F},
    {".5", None, 0.5F},     {"5.", None, 5.0F},    {"0.999", None, 0.999F},   {"1e2", None, 100.0F},
    {"1E+2", None, 100.0F}, {"1d2", None, 100.0F}, {"1D-2", None, 0.01F},     {"2.5e", None, 2.5F},
    {"2.5e-", None, 2.5F},  {"007", None, 7.0F},   {"0.0035e4", None, 35.0F}, {"-0", None, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(Decimal, ConvertNumberTest, testing::ValuesIn(DecimalCases));

// A number part without digits is 0, whatever stands around it.
const EntryCase NoDigitsCases[] = {
    {"", None, 0.0F},  {"   ", None, 0.0F}, {"-", None, 0.0F},
    {".", None, 0.0F}, {"E5", None, 0.0F},  {"-.e-7", None, 0.0F},
    {"!", None, 0.0F}, {"%", None, 0.0F},   {"0e999999", None, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(NoDigits, ConvertNumberTest, testing::ValuesIn(NoDigitsCases));

// Blanks inside a decimal number are dropped, even between digits, so "35 36" is 3536. After an &
// they are kept and refuse the entry, except at its ends: " &H10 " is 16, "&H1 0" is an error.
const EntryCase BlanksCases[] = {
    {"  35  ", None, 35.0F},  {"\t35\t", None, 35.0F},  {"3 5", None, 35.0F},
    {"35 36", None, 3536.0F}, {"- 1 . 5", None, -1.5F}, {"1 e 2", None, 100.0F},
    {"3 5%", None, 35.0F},    {" 35% ", None, 35.0F},   {" &H10 ", None, 16.0F},
    {"&H 10", Redo, 0.0F},    {"&H1 0", Redo, 0.0F},    {"& H10", Redo, 0.0F},
    // A suffix stands directly after the number.
    {"35 %", Redo, 0.0F},     {"35 !", Redo, 0.0F},     {"35 #", Redo, 0.0F},
    {"1.5 %", Redo, 0.0F},    {"&H10 %", Redo, 0.0F},   {"&H10\t&", Redo, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(Blanks, ConvertNumberTest, testing::ValuesIn(BlanksCases));

// A bare & means octal: "&17" is 1*8 + 7 = 15. Values up to 16 bits are read as signed, so &H8000
// is -32768; it is the value that counts and not the digits, so &H0000FFFF is still -1. Above that
// nothing wraps. &H1000001 is 16777217, halfway between the floats 16777216 and 16777218, and goes
// to the even one. Overflow is judged after rounding: FFFFFF7 and 25 zeros still rounds down to
// the largest float, 32 F's do not.
const EntryCase PrefixedIntegerCases[] = {
    {"&H10", None, 16.0F},
    {"&hff", None, 255.0F},
    {"&O17", None, 15.0F},
    {"&o17", None, 15.0F},
    {"&17", None, 15.0F},
    {"&H7FFF", None, 32767.0F},
    {"&H8000", None, -32768.0F},
    {"&HFFFF", None, -1.0F},
    {"&O177777", None, -1.0F},
    {"&H0000FFFF", None, -1.0F},
    // Wider than 16 bits: the plain value, rounded to single precision.
    {"&H10000", None, 65536.0F},
    {"&O200000", None, 65536.0F},
    {"&H7FFFFFFF", None, 2147483648.0F},
    {"&HFFFFFFFF", None, 4294967295.0F},
    {"&H1FFFFFFFF", None, 8589934591.0F},
    {"&O77777777777", None, 8589934591.0F},
    {"&H1000001", None, 16777216.0F},  // a tie rounds to even
    {"&H1000003", None, 16777220.0F},
    {"&HFFFFFF" + std::string(26, '0'), None, std::numeric_limits<float>::max()},
    {"&HFFFFFF7" + std::string(25, '0'), None, std::numeric_limits<float>::max()},
    {"&H" + std::string(32, 'F'), Overflow, 0.0F},  // rounds past the largest float
    {"&H1" + std::string(32, '0'), Overflow, 0.0F},
    {"&H00000000000000000000000000000000000000001", None, 1.0F},
    {"&", None, 0.0F},
    {"&H", None, 0.0F},
    {"&O", None, 0.0F},
    {"&18", Redo, 0.0F},
    {"&O8", Redo, 0.0F},
    {"&HG", Redo, 0.0F},
    {"-&H10", Redo, 0.0F},
    {"&H1.5", Redo, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(PrefixedInteger, ConvertNumberTest,
                         testing::ValuesIn(PrefixedIntegerCases));

// A % demands a whole number from -32768 to 32767, an & one of signed 32 bits. A point or an
// exponent is refused even when the value is whole, as in "1.%" and "1e2%". The range is checked
// before rounding: &H7FFFFFFF is 2147483647 and passes, though as a float it becomes 2147483648.
// &HFFFFFFFF& is refused, not wrapped to -1. A value too large for a float gives the mismatch
// here, not the overflow.
const EntryCase SuffixCases[] = {
    {"1.5!", None, 1.5F},
    {"2#", None, 2.0F},
    {"1e2#", None, 100.0F},
    {"35%", None, 35.0F},
    {"-32768%", None, -32768.0F},
    {"32767%", None, 32767.0F},
    {"&HFFFF%", None, -1.0F},
    {"40000&", None, 40000.0F},
    {"-2147483648&", None, -2147483648.0F},
    {"&H7FFFFFFF&", None, 2147483648.0F},
    {"&HFFFFFFFF&", Mismatch, 0.0F},
    {"1.5%", Mismatch, 0.0F},
    {"40000%", Mismatch, 0.0F},
    {"-32769%", Mismatch, 0.0F},
    {"1e2%", Mismatch, 0.0F},
    {"1.%", Mismatch, 0.0F},
    {"2147483648&", Mismatch, 0.0F},
    {"99999999999999999999%", Mismatch, 0.0F},
    {"&H10000%", Mismatch, 0.0F},
    {"&H100000000&", Mismatch, 0.0F},
    {"1e39%", Mismatch, 0.0F},
    {"35%%", Redo, 0.0F},
    {"35!5", Redo, 0.0F},
    {"35%x", Redo, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(Suffix, ConvertNumberTest, testing::ValuesIn(SuffixCases));

// Malformed text wins over a bad value: "1e39x" asks for a redo although 1e39 alone overflows. In
// "3\0005"s the octal escape ends after three digits, leaving a NUL and then a 5, and the s suffix
// keeps the bytes after the NUL.
const EntryCase StrayCharactersCases[] = {
    {"35abc", Redo, 0.0F},
    {"35,1", Redo, 0.0F},
    {"1.2.3", Redo, 0.0F},
    {"--5", Redo, 0.0F},
    {"5-", Redo, 0.0F},
    {"1e2e3", Redo, 0.0F},
    {"1e2.5", Redo, 0.0F},
    {"1e--2", Redo, 0.0F},
    {"H10", Redo, 0.0F},
    {"3\xC3\xA9", Redo, 0.0F},
    {"35\r", Redo, 0.0F},
    {"3\0005"s, Redo, 0.0F},
    {"1e39x", Redo, 0.0F},
};
INSTANTIATE_TEST_SUITE_P(StrayCharacters, ConvertNumberTest,
                         testing::ValuesIn(StrayCharactersCases));

// The value is the float nearest to the exact decimal, rounded once.
const EntryCase RoundingCases[] = {
    {"1.3", None, 1.3F},
    {"600.00001", None, 600.0F},
    {"600.001", None, 600.001F},
    // Just above halfway between 1 and the next float: a double holds
    // it as the halfway point itself, which would then round to even.
    {"1.00000005960464477539062500001", None, 0x1.000002p0F},
    {"1.000000059604644775390625", None, 1.0F},
    {"1.000000178813934326171875", None, 0x1.000004p0F},
    {"3.4028235e38", None, std::numeric_limits<float>::max()},
    {"-3.4028235e38", None, -std::numeric_limits<float>::max()},
    {"340282356779733661637539395458142568447", None, std::numeric_limits<float>::max()},
    {"340282356779733661637539395458142568448", Overflow, 0.0F},
    {"3.5e38", Overflow, 0.0F},
    {"1e39", Overflow, 0.0F},
    {"-1e39", Overflow, 0.0F},
    {"1e99999999999", Overflow, 0.0F},
    {"1e-50", None, 0.0F},
    {"1e-99999999999", None, 0.0F},
    {"1e-40", None, 1e-40F},
    {"1.4e-45", None, std::numeric_limits<float>::denorm_min()},
    {"7.1e-46", None, std::numeric_limits<float>::denorm_min()},
    {"7e-46", None, 0.0F},
    {"1.17549435e-38", None, std::numeric_limits<float>::min()},
};
// Only the top of the range is an error; a value too small becomes 0 without one. The smallest
// float is about 1.4013e-45 and half of it about 7.006e-46, so 7.1e-46 rounds up to it and 7e-46
// down to 0. At the top, the 39-digit entry ending in 448 is the exact halfway point past the
// largest float and overflows, while one less still rounds down to it.
INSTANTIATE_TEST_SUITE_P(Rounding, ConvertNumberTest, testing::ValuesIn(RoundingCases));

// Long entries, with the point or the exponent far from the digits.
const EntryCase LongEntriesCases[] = {
    {std::string(254, '9'), Overflow, 0.0F},
    {"." + std::string(200, '0') + "35e202", None, 35.0F},
    {"35" + std::string(200, '0') + "e-200", None, 35.0F},
    {std::string(200, '0') + "35", None, 35.0F},
    {"1e" + std::string(200, '9'), Overflow, 0.0F},
    {"1e-" + std::string(200, '9'), None, 0.0F},
    // Halfway between two floats, then a 1 far beyond the
    // digits kept for rounding: it still tips the value up.
    {"1.000000059604644775390625" + std::string(200, '0') + "1", None, 0x1.000002p0F},
    {"1.000000059604644775390625" + std::string(200, '0'), None, 1.0F},
};
// Neither the digits nor the exponent may be judged alone: 200 zeros after the point and then 35
// is 35e-202, which e202 brings back to 35. An exponent of 200 nines fits no integer type, so it
// has to end in overflow or 0 without wrapping around.
INSTANTIATE_TEST_SUITE_P(LongEntries, ConvertNumberTest, testing::ValuesIn(LongEntriesCases));

}  // namespace
}  // namespace grolk
