// Tests of the key intake: bytes decoded at their arrival times, the bounded
// queue, and decoding only as far as asked.
#include "console/key_intake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grolk {
namespace {

using namespace std::chrono_literals;

const TimePoint Start = TimePoint{} + 1h;
const KeyText Esc = "\x1b";

struct ArrivalCase {
  const char* name;
  // Chunks and when they arrived, relative to Start.
  std::vector<std::pair<std::string, Duration>> chunks;
  // When the program looks, relative to Start.
  Duration looked_at;
  std::vector<KeyText> keys;
};

void PrintTo(const ArrivalCase& row, std::ostream* out) {
  *out << row.name;
}

class KeyIntakeArrivalTest : public ::testing::TestWithParam<ArrivalCase> {};

// However late the program looks, the gap between the arrivals decides
// whether ESC stands alone.
TEST_P(KeyIntakeArrivalTest, DecodesByTheGapBetweenArrivals) {
  KeyIntake intake;
  for (const auto& [bytes, at] : GetParam().chunks) intake.Arrive(bytes, Start + at);
  intake.Decode(KeyIntake::Extent::AllBytes);
  intake.Expire(Start + GetParam().looked_at);
  std::vector<KeyText> keys;
  for (KeyText key = intake.Take(); !key.empty(); key = intake.Take()) keys.push_back(key);
  EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, KeyIntakeArrivalTest,
    ::testing::Values(
        ArrivalCase{"EscThenRSixtyMillisecondsLaterAreTwoKeys", {{"\x1b", 0ms}, {"R", 60ms}}, 180ms, {Esc, "R"}},
        ArrivalCase{"EscThenRInsideTheWindowAreOneAltKey",
                    {{"\x1b", 0ms}, {"R", 10ms}},
                    180ms,
                    {std::string("\0\x13", 2)}},  // Alt+R
        ArrivalCase{"ASequenceSplitAcrossReadsIsOneKey",
                    {{"\x1b[", 0ms}, {"A", 5ms}},
                    180ms,
                    {ExtendedKeyText(ExtendedKey::Up)}},
        ArrivalCase{"ALoneEscWaitsOutItsWindow", {{"\x1b", 0ms}}, 10ms, {}},
        ArrivalCase{"ALoneEscIsTheEscKeyOnceItsWindowHasPassed", {{"\x1b", 0ms}}, 26ms, {Esc}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(KeyIntake, KeepsTheNewestKeysOfAFlood) {
  KeyIntake intake;
  intake.Arrive("abcdefghijklmnopqrst", Start);
  intake.Decode(KeyIntake::Extent::AllBytes);
  std::string kept;
  for (KeyText key = intake.Take(); !key.empty(); key = intake.Take()) kept += key;
  EXPECT_EQ(kept, "fghijklmnopqrst");
}

TEST(KeyIntake, DecodesOnlyUntilAKeyWaitsWhenAskedSoNothingGivesWay) {
  KeyIntake intake;
  const std::string typed(40, 'x');
  intake.Arrive(typed, Start);
  std::string taken;
  for (;;) {
    intake.Decode(KeyIntake::Extent::UntilAKeyWaits);
    if (!intake.any_key_waiting()) break;
    taken += intake.Take();
  }
  EXPECT_EQ(taken, typed);
  EXPECT_FALSE(intake.any_byte_undecoded());
}

TEST(KeyIntake, NeverExpiresPastBytesNotYetDecoded) {
  KeyIntake intake;
  intake.Arrive("\x1b", Start);
  intake.Decode(KeyIntake::Extent::AllBytes);
  intake.Arrive("[A", Start + 1ms);
  intake.Expire(Start + 1s);  // the bytes after the ESC are still to decode
  intake.Decode(KeyIntake::Extent::AllBytes);
  EXPECT_EQ(intake.Take(), ExtendedKeyText(ExtendedKey::Up));
}

TEST(KeyIntake, DiscardForgetsKeysPendingAndUndecodedBytes) {
  KeyIntake intake;
  intake.Arrive("ab\x1b", Start);
  intake.Decode(KeyIntake::Extent::AllBytes);
  intake.Arrive("cd", Start);
  intake.Discard();
  intake.ExpireAll();
  EXPECT_EQ(intake.Take(), "");
  EXPECT_FALSE(intake.Deadline());
}

}  // namespace
}  // namespace grolk
