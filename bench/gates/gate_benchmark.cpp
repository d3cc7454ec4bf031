// The gate benchmark: grolk's user instructions, cache lines and system calls
// per typed character, measured from outside under valgrind and strace on a
// pseudo-terminal of its own, each against its limit.

#include <cstdlib>
#include <iostream>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gates/gate_checks.h"

namespace {

constexpr std::string_view Usage =
    "usage: grolk_gate_benchmark instructions|lines|calls [--floor] [--speed N] [--program PATH]\n"
    "Runs grolk (or the program at PATH) at speed 35 (or N) with a fixed seed under callgrind (user\n"
    "instructions per typed character), lackey (cache lines between two character writes) or\n"
    "strace (system calls a character inside a line), prints the figure and its limit, and exits\n"
    "1 when over it, 2 when it could not measure, 77 when its tracer is missing. With --floor it\n"
    "measures the floor typist on grolk's poem and pacing instead, for comparison, and judges\n"
    "nothing.\n";

// The exit status of a gate whose tracer is missing, which CTest shows as
// skipped.
constexpr int SkippedStatus = 77;

using Check = grolk::bench::GateResult (*)(const grolk::bench::GateSubject&);

const std::map<std::string_view, Check> Gates = {{"instructions", grolk::bench::CheckInstructions},
                                                 {"lines", grolk::bench::CheckCacheLines},
                                                 {"calls", grolk::bench::CheckSystemCalls}};

// The subject the options after the gate's name give; none for bad ones.
std::optional<grolk::bench::GateSubject> ParseSubject(const std::vector<std::string_view>& options) {
  grolk::bench::GateSubject subject{grolk::bench::Typist::Grolk, GROLK_PROGRAM_PATH};
  for (std::size_t index = 0; index < options.size(); ++index) {
    if (options[index] == "--floor") {
      subject.typist = grolk::bench::Typist::Floor;
    } else if (options[index] == "--program" && index + 1 < options.size()) {
      subject.program = options[++index];
    } else if (options[index] == "--speed" && index + 1 < options.size()) {
      subject.speed = options[++index];
    } else {
      return std::nullopt;
    }
  }
  return subject;
}

}  // namespace

int main(int argc, char** argv) {
  const auto gate = argc >= 2 ? Gates.find(argv[1]) : Gates.end();
  const auto subject = ParseSubject(std::vector<std::string_view>(argv + std::min(argc, 2), argv + argc));
  if (gate == Gates.end() || !subject) {
    std::cerr << Usage;
    return 2;
  }
  const bool floor = subject->typist == grolk::bench::Typist::Floor;
  const std::string name = std::string(gate->first) + (floor ? " (floor typist)" : "");
  try {
    const grolk::bench::GateResult result = gate->second(*subject);
    std::cout << name << ": " << result.figure;
    if (!floor) std::cout << "; " << result.limit << ": " << (result.within ? "within" : "OVER");
    std::cout << ".\n";
    return result.within ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const grolk::bench::MissingTool& missing) {
    std::cerr << name << ": skipped: " << missing.what() << '\n';
    return SkippedStatus;
  } catch (const std::exception& error) {
    std::cerr << name << ": not measured: " << error.what() << '\n';
    return 2;
  }
}
