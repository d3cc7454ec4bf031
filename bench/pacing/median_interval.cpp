// The median of per-round figures, its bootstrap 95 % interval, and a target read by it.
#include "pacing/median_interval.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace grolk::bench {

namespace {

// Enough resamples for the interval's ends to stay put to the second decimal.
constexpr int Resamples = 10000;
// Any fixed seed: the interval is then a function of the rounds alone.
constexpr std::uint64_t BootstrapSeed = 28;

double MedianOf(std::vector<double>& values) {
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2;
}

}  // namespace

MedianInterval BootstrapMedian(std::span<const double> values) {
  std::vector<double> sample(values.begin(), values.end());
  MedianInterval interval{MedianOf(sample), 0, 0, values.size()};
  // mt19937_64's sequence is the same in every standard library; the
  // library's distributions are not, so an index is drawn by a remainder
  // (its bias is below one in 10^16 for a few hundred rounds).
  std::mt19937_64 engine(BootstrapSeed);
  std::vector<double> medians;
  medians.reserve(Resamples);
  for (int resample = 0; resample < Resamples; ++resample) {
    for (double& value : sample) value = values[engine() % values.size()];
    medians.push_back(MedianOf(sample));
  }
  std::sort(medians.begin(), medians.end());
  interval.low = medians[Resamples * 25 / 1000];
  interval.high = medians[Resamples * 975 / 1000 - 1];
  return interval;
}

Reading ReadAgainstLimit(const MedianInterval& ratio, Limit limit, double bound) {
  if (ratio.rounds < DecidingRounds) return Reading::Undecided;
  const double best = limit == Limit::AtMost ? ratio.low : ratio.high;
  const double worst = limit == Limit::AtMost ? ratio.high : ratio.low;
  const auto within = [&](double value) { return limit == Limit::AtMost ? value <= bound : value >= bound; };
  if (within(worst)) return Reading::Met;
  if (!within(best)) return Reading::Missed;
  return Reading::Undecided;
}

}  // namespace grolk::bench
