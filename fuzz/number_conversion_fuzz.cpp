// Any entry of up to 255 characters: the conversion never crashes, refuses
// with a value of 0, and accepts only finite values that it reads back
// unchanged from their shortest decimal form. Entries that are plain decimal
// numbers (blanks inside them and D exponents included) must convert to the
// nearest single-precision value, which the standard library's correctly
// rounded conversion gives as well, and blanks around an entry change
// nothing.

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number_conversion.h"
#include "fuzz_support.h"

namespace grolk::fuzzing {
namespace {

bool SameConversion(const NumberConversion& left, const NumberConversion& right) {
  return left.error == right.error && left.value == right.value;
}

bool IsKnownError(NumberError error) {
  switch (error) {
    case NumberError::None:
    case NumberError::RedoFromStart:
    case NumberError::Overflow:
    case NumberError::TypeMismatch:
      return true;
  }
  return false;
}

// An accepted value must come back unchanged from the shortest text that
// names it.
void CheckReadsBack(float value) {
  char text[64];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  Require(written.ec == std::errc(), "an accepted value can be written out");
  const NumberConversion again = ConvertNumber(std::string_view(text, written.ptr));
  Require(again.error == NumberError::None, "the shortest text of an accepted value is accepted");
  Require(again.value == value, "an accepted value reads back from its shortest text");
}

// The entry as the standard library would write the same decimal number:
// blanks dropped and a D exponent written as E. Nothing when the entry holds
// any other character than digits, point, exponent letter, sign and blank.
std::optional<std::string> AsStandardDecimal(std::string_view entry) {
  if (entry.find_first_not_of("0123456789.eEdD+- ") != std::string_view::npos) return std::nullopt;
  std::string text;
  for (const char character : entry) {
    if (character == 'd' || character == 'D') {
      text += 'e';
    } else if (character != ' ') {
      text += character;
    }
  }
  return text;
}

// Where the standard library reads the whole entry as a finite number, the
// conversion must give the same nearest single-precision value. The largest
// finite value is left out: whether a value just past it rounds down to it
// or is refused as an overflow is a choice, not a fault.
void CheckAgainstStandardLibrary(std::string_view entry, const NumberConversion& result) {
  const std::optional<std::string> text = AsStandardDecimal(entry);
  if (!text || text->empty()) return;
  const char* const end = text->data() + text->size();
  float expected = 0;
  const auto parsed = std::from_chars(text->data(), end, expected);
  if (parsed.ec != std::errc() || parsed.ptr != end) return;
  if (std::fabs(expected) == std::numeric_limits<float>::max()) return;
  Require(result.error == NumberError::None, "a plain decimal number is accepted");
  Require(result.value == expected, "a plain decimal number converts to its nearest float");
}

void CheckEntry(std::string_view entry) {
  const NumberConversion result = ConvertNumber(entry);
  Require(IsKnownError(result.error), "the outcome is one of the known ones");
  const std::string padded = " " + std::string(entry) + " ";
  Require(SameConversion(ConvertNumber(padded), result), "blanks around an entry change nothing");
  if (result.error != NumberError::None) {
    Require(result.value == 0, "a refused entry has the value 0");
    return;
  }
  Require(std::isfinite(result.value), "an accepted value is finite");
  CheckReadsBack(result.value);
  CheckAgainstStandardLibrary(entry, result);
}

}  // namespace
}  // namespace grolk::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > grolk::EntryEditor::MaxLength) return 0;
  grolk::fuzzing::CheckEntry(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
