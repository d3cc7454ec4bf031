// How the benchmark writes its figures: fixed decimals, durations, percentages.
#pragma once

#include <string>

#include "pacing/pty_session.h"

namespace grolk::bench {

// A number with a fixed count of decimals.
std::string Fixed(double value, int decimals);

// Microseconds below a millisecond, milliseconds above.
std::string FormatDuration(Duration duration);

// A percentage with a fixed count of decimals and its sign.
std::string FormatPercent(double percent, int decimals);

}  // namespace grolk::bench
