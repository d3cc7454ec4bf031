// Tests of the median of rounds and its bootstrap interval.
#include "pacing/median_interval.h"

#include <gtest/gtest.h>

#include <vector>

namespace grolk::bench {
namespace {

TEST(MedianInterval, EqualRoundsGiveAnIntervalOfNoWidth) {
  const std::vector<double> rounds(30, 1.0);
  const MedianInterval interval = BootstrapMedian(rounds);
  EXPECT_EQ(interval.median, 1.0);
  EXPECT_EQ(interval.low, 1.0);
  EXPECT_EQ(interval.high, 1.0);
  EXPECT_EQ(interval.rounds, 30U);
}

TEST(MedianInterval, AnEvenCountsMedianIsTheMeanOfTheMiddleTwo) {
  EXPECT_EQ(BootstrapMedian(std::vector<double>{4, 1, 3, 2}).median, 2.5);
}

TEST(MedianInterval, TheIntervalHoldsTheMedianWithinTheRoundsAndIsTheSameEachTime) {
  std::vector<double> rounds;
  for (int round = 0; round < 31; ++round) rounds.push_back(1.0 + 0.01 * ((round * 17) % 31));
  const MedianInterval first = BootstrapMedian(rounds);
  const MedianInterval again = BootstrapMedian(rounds);
  EXPECT_DOUBLE_EQ(first.median, 1.15);
  EXPECT_LT(first.low, first.median);
  EXPECT_GT(first.high, first.median);
  // About ±1.5 standard errors of a median: well inside the rounds' range.
  EXPECT_GT(first.low, 1.05);
  EXPECT_LT(first.high, 1.25);
  EXPECT_EQ(first.low, again.low);
  EXPECT_EQ(first.high, again.high);
}

}  // namespace
}  // namespace grolk::bench
