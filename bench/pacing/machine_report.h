// What the benchmark ran on: the processor, the kernel, the load and the timer.
#pragma once

#include <vector>

#include "pacing/benchmark_options.h"

namespace grolk::bench {

// Prints the machine, its load, and how late its timer wakes for 300 µs
// and each of the speeds' CharDelay that is short enough for it to show.
void PrintMachine(const std::vector<Speed>& speeds);

// Prints the load average once the rounds have run, to set beside the one
// at the start: a busy machine widens the intervals.
void PrintLoadAtEnd();

}  // namespace grolk::bench
