// The pacing targets: the program's rows checked against the floor typist's.
#pragma once

#include <vector>

#include "pacing/benchmark_options.h"
#include "pacing/table_row.h"

namespace grolk::bench {

// What the targets say of a whole run of the benchmark.
enum class Verdict {
  // Every row was measured and every target met.
  AllMet,
  // Every row was measured; some target was missed.
  SomeMissed,
  // Every row was measured and no target missed; some could not be
  // decided from the rounds run.
  SomeUndecided,
  // A row the options ask for is missing or measured nothing.
  Incomplete
};

// Checks each of the program's rows against the floor typist's row at its
// speed, as ratios, so that the targets hold on any machine.
void CheckTargets(std::vector<Row>& rows);

// Prints each target of each of the program's rows, met or missed, and
// every row the options asked for that is missing or measured nothing,
// then one line for the whole; returns that verdict.
Verdict PrintTargets(const std::vector<Row>& rows, const Options& options);

}  // namespace grolk::bench
