// The median of per-round figures, its bootstrap 95 % interval, and a target read by it.
#pragma once

#include <cstddef>
#include <span>

namespace grolk::bench {

// The median of some rounds' figures, and the interval that holds the
// median of such rounds 95 times in 100, by the bootstrap.
struct MedianInterval {
  double median = 0;
  double low = 0;
  double high = 0;
  std::size_t rounds = 0;
};

// What a target's check says: a figure against a limit decides it; a
// median of rounds only when its whole interval lies on one side.
enum class Reading { Met, Missed, Undecided };

// Which side of its limit a ratio must lie on to meet its target.
enum class Limit { AtMost, AtLeast };

// The fewest rounds whose median may decide a target: a median of ten
// rounds moves by ±0.1 between runs here.
inline constexpr std::size_t DecidingRounds = 30;

// The median of `values` (the mean of the middle two for an even count)
// and its percentile-bootstrap 95 % interval, from a fixed seed, so that
// the same values always give the same interval. `values` must not be empty.
MedianInterval BootstrapMedian(std::span<const double> values);

// A target on the median of rounds, read by its interval: met when the
// whole interval lies on the limit's side of `bound` (the bound itself
// included), missed when it lies wholly beyond, undecided otherwise and
// for fewer than DecidingRounds rounds.
Reading ReadAgainstLimit(const MedianInterval& ratio, Limit limit, double bound);

}  // namespace grolk::bench
