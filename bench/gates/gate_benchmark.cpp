// The gate benchmark: grolk's user instructions, cache lines and system calls
// per typed character, measured from outside under valgrind and strace on a
// pseudo-terminal of its own, each against its limit.

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "gates/gate_checks.h"

namespace {

constexpr std::string_view Usage =
    "usage: grolk_gate_benchmark instructions|lines|calls [--program PATH]\n"
    "Runs grolk (or the program at PATH) at speed 35 with a fixed seed under callgrind (instructions\n"
    "per typed character), lackey (cache lines between two character writes) or strace (system\n"
    "calls a character inside a line), prints the figure and its limit, and exits 1 when over it\n"
    "(2 when it could not measure).\n";

using Check = grolk::bench::GateResult (*)(const std::string&);

const std::map<std::string_view, Check> Gates = {{"instructions", grolk::bench::CheckInstructions},
                                                 {"lines", grolk::bench::CheckCacheLines},
                                                 {"calls", grolk::bench::CheckSystemCalls}};

}  // namespace

int main(int argc, char** argv) {
  const bool with_program = argc == 4 && std::string_view(argv[2]) == "--program";
  const auto gate = argc >= 2 ? Gates.find(argv[1]) : Gates.end();
  if (gate == Gates.end() || (argc != 2 && !with_program)) {
    std::cerr << Usage;
    return 2;
  }
  try {
    const grolk::bench::GateResult result = gate->second(with_program ? argv[3] : GROLK_PROGRAM_PATH);
    std::cout << gate->first << ": " << result.report << ": " << (result.within ? "within" : "OVER") << ".\n";
    return result.within ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::cerr << gate->first << ": not measured: " << error.what() << '\n';
    return 2;
  }
}
