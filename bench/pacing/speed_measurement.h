// Measuring one speed: the program, the floor typist and pv on pseudo-terminals.
#pragma once

#include <vector>

#include "pacing/benchmark_options.h"
#include "pacing/table_row.h"

namespace grolk::bench {

// What the runs of the program at every speed had in common.
struct StartupFigures {
  std::vector<Duration> exec_to_prompt;
  long peak_memory_kib = 0;
  long pv_peak_memory_kib = 0;
};

// Measures one speed in interleaved rounds: the program's run, then the
// floor typist's on the program's text and pacing; then pv once, unless it
// is skipped. Adds the speed's rows (the program's with its CPU over the
// floor's) and its startup figures; throws std::runtime_error when a run
// fails, adding no row then.
void MeasureSpeed(const Options& options, const Speed& speed, std::vector<Row>& rows,
                  StartupFigures& startup);

}  // namespace grolk::bench
