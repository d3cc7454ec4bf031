// Tests of the median of rounds, its bootstrap interval, and a target read by it.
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
  // Unsorted on purpose: in order the values are 1, 2, 3, 4, and the median is (2 + 3) / 2.
  EXPECT_EQ(BootstrapMedian(std::vector<double>{4, 1, 3, 2}).median, 2.5);
}

TEST(MedianInterval, TheIntervalHoldsTheMedianWithinTheRoundsAndIsTheSameEachTime) {
  std::vector<double> rounds;
  // 17 and 31 share no factor, so the remainders run through 0 to 30 once each, out of order. The
  // rounds are 1.00 to 1.30 in steps of 0.01, and the 16th of 31 is 1.15.
  for (int round = 0; round < 31; ++round) rounds.push_back(1.0 + 0.01 * ((round * 17) % 31));
  const MedianInterval first = BootstrapMedian(rounds);
  const MedianInterval again = BootstrapMedian(rounds);
  EXPECT_DOUBLE_EQ(first.median, 1.15);
  EXPECT_LT(first.low, first.median);
  EXPECT_GT(first.high, first.median);
  // About ±1.5 standard errors of a median: well inside the rounds' range.
  EXPECT_GT(first.low, 1.05);
  EXPECT_LT(first.high, 1.25);
  // Exact equality, because the fixed seed draws the same resamples on both calls.
  EXPECT_EQ(first.low, again.low);
  EXPECT_EQ(first.high, again.high);
}

TEST(MedianInterval, ATargetIsDecidedOnlyByAWholeIntervalOverEnoughRounds) {
  struct Case {
    double low, high;
    std::size_t rounds;
    Limit limit;
    Reading expected;
  };
  // All are read against 1.10, so an interval that ends on 1.10 tests that the bound itself counts
  // as within. The row of 29 rounds would be met by its interval and is undecided for its count
  // alone.
  const Case cases[] = {
      {1.05, 1.09, 30, Limit::AtMost, Reading::Met},
      {1.05, 1.10, 30, Limit::AtMost, Reading::Met},
      {1.11, 1.20, 30, Limit::AtMost, Reading::Missed},
      {1.10, 1.20, 30, Limit::AtMost, Reading::Undecided},
      {1.05, 1.12, 50, Limit::AtMost, Reading::Undecided},
      {1.00, 1.01, 29, Limit::AtMost, Reading::Undecided},
      {1.10, 1.20, 30, Limit::AtLeast, Reading::Met},
      {1.00, 1.09, 30, Limit::AtLeast, Reading::Missed},
      {1.05, 1.10, 30, Limit::AtLeast, Reading::Undecided},
  };
  for (const Case& c : cases) {
    const MedianInterval ratio{(c.low + c.high) / 2, c.low, c.high, c.rounds};
    // The verdict rests on the ends and the count; the median passed in has no part in it.
    EXPECT_EQ(ReadAgainstLimit(ratio, c.limit, 1.10), c.expected)
        << "[" << c.low << ", " << c.high << "] over " << c.rounds << " rounds";
  }
}

}  // namespace
}  // namespace grolk::bench
