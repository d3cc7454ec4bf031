// The pacing benchmark: runs the real program on a pseudo-terminal of its
// own at several reading speeds, and `pv -qL RATE` at the matching rates on
// the same harness, and prints how precisely, smoothly and cheaply each one
// types its characters.

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "pacing/benchmark_options.h"
#include "pacing/machine_report.h"
#include "pacing/pacing_table.h"
#include "pacing/pacing_targets.h"
#include "pacing/pty_session.h"
#include "pacing/speed_measurement.h"

namespace grolk::bench {

namespace {

// Measures every speed, prints the machine, the table and the targets;
// returns the exit status: a failure unless every row was measured.
int RunBenchmark(const Options& options) {
  PrintMachine(options.speeds);
  Options effective = options;
  if (effective.pv == PvColumn::Measured && !OnPath("pv")) {
    std::cout << "pv is not installed, so its rows are left out; install Debian's pv to compare"
                 " (sudo apt-get install pv).\n\n";
    effective.pv = PvColumn::Skipped;
  }
  std::vector<Row> rows;
  StartupFigures startup;
  for (const Speed& speed : effective.speeds) {
    try {
      MeasureSpeed(effective, speed, rows, startup);
    } catch (const std::exception& error) {
      std::cerr << "speed " << speed.text << ": " << error.what() << '\n';
    }
  }
  PrintLoadAtEnd();
  CheckTargets(rows);
  std::cout << "Pacing on an 80×25 pseudo-terminal, " << effective.rounds << " interleaved rounds a speed:\n\n";
  PrintTable(rows);
  PrintLegend();
  PrintStartup(startup, effective.pv);
  return PrintTargets(rows, effective) == Verdict::Incomplete ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace

}  // namespace grolk::bench

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << grolk::bench::Usage;
    return 0;
  }
  grolk::bench::Options options;
  try {
    options = grolk::bench::ParseOptions(argc, argv, GROLK_PROGRAM_PATH);
  } catch (const std::exception& error) {
    std::cerr << "bad argument: " << error.what() << '\n' << grolk::bench::Usage;
    return 2;
  }
  return grolk::bench::RunBenchmark(options);
}
