// Tests of the random source: its first values, its seed and its draws.
#include "console/random_source.h"

#include <gtest/gtest.h>

namespace grolk {
namespace {

TEST(RandomSource, FirstValuesWithoutSeed) {
  RandomSource random;
  EXPECT_NEAR(random.RandomUnit(), 0.7055475, 5e-8);
  EXPECT_NEAR(random.RandomUnit(), 0.533424, 5e-8);
  EXPECT_NEAR(random.RandomUnit(), 0.5795186, 5e-8);
}

TEST(RandomSource, SeedFoldsTheClockIntoBits8To23AndKeepsTheLowByte) {
  RandomSource random;
  random.SeedRandom(45296.78125F);
  EXPECT_EQ(random.state(), 0x5EFF00U);

  random.set_state(0x1234AB);
  random.SeedRandom(45296.78125F);
  EXPECT_EQ(random.state(), 0x5EFFABU);
}

TEST(RandomSource, UnitIsTheNewStateOver2To24) {
  RandomSource random;
  random.set_state(0);
  const float unit = random.RandomUnit();
  EXPECT_EQ(random.state(), 0xC39EC3U);
  EXPECT_EQ(unit, static_cast<float>(0xC39EC3) / 16777216.0F);
}

TEST(RandomChoice, CoversOneToCountWithoutRoundingUp) {
  EXPECT_EQ(RandomChoice(0.0F, 10), 1);
  EXPECT_EQ(RandomChoice(0.99999994F, 10), 10);
  EXPECT_EQ(RandomChoice(0.99999994F, 42), 42);
  // 8567089 / 2^24 × 47 is just below 24; a single-precision product
  // would round it up to 24 and give position 25.
  EXPECT_EQ(RandomChoice(8567089.0F / 16777216.0F, 47), 24);
}

}  // namespace
}  // namespace grolk
