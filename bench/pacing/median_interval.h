// The median of per-round figures with its bootstrap 95 % interval.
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

// The median of `values` (the mean of the middle two for an even count)
// and its percentile-bootstrap 95 % interval, from a fixed seed, so that
// the same values always give the same interval. `values` must not be empty.
MedianInterval BootstrapMedian(std::span<const double> values);

}  // namespace grolk::bench
