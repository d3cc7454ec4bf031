// Benchmark of how fast poem lines are composed.
#include <benchmark/benchmark.h>

#include <string>

#include "console/random_source.h"
#include "poem/sentence_composer.h"

namespace grolk {
namespace {

// Poem lines composed per second, over the random sequence from the start.
void ComposeLines(benchmark::State& state) {
  RandomSource random;
  for (auto _ : state) {
    std::string line = ComposeLine(random);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeLines);

}  // namespace
}  // namespace grolk
