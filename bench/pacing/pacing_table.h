// The pacing table: the rows as Markdown, its legend and the startup figures.
#pragma once

#include <vector>

#include "pacing/benchmark_options.h"
#include "pacing/speed_measurement.h"
#include "pacing/table_row.h"

namespace grolk::bench {

// Prints the rows as a Markdown table, padded so it reads in a terminal too.
void PrintTable(const std::vector<Row>& rows);

// Says what each column of the table means.
void PrintLegend();

// Startup time and peak memory, once for all speeds; nothing when no run started.
void PrintStartup(const StartupFigures& startup, PvColumn pv);

}  // namespace grolk::bench
