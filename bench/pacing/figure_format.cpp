// How the benchmark writes its figures: fixed decimals, durations, percentages.
#include "pacing/figure_format.h"

#include <sstream>

namespace grolk::bench {

std::string Fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

std::string FormatDuration(Duration duration) {
  const double microseconds_count = std::chrono::duration<double, std::micro>(duration).count();
  // The unit is chosen before rounding, so 999.6 µs prints as "1000 µs", while a full 1000 µs
  // prints as "1.0 ms". Negative durations stay below the limit and print in microseconds.
  if (microseconds_count < 1000) return Fixed(microseconds_count, 0) + " µs";
  return Fixed(microseconds_count / 1000, 1) + " ms";
}

std::string FormatPercent(double percent, int decimals) {
  return Fixed(percent, decimals) + " %";
}

}  // namespace grolk::bench
