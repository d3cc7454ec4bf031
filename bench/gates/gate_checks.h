// The gates that do not wander: user instructions, cache lines and system calls per typed character.
#pragma once

#include <string>

namespace grolk::bench {

// What a gate measured, said in a sentence, and whether it is within its limit.
struct GateResult {
  std::string report;
  bool within = false;
};

// callgrind's user instructions per typed character, from the difference
// between a short and a long recital: at most 1.1× the committed figure.
GateResult CheckInstructions(const std::string& program);

// lackey's median of the distinct 64-byte cache lines touched between two
// writes of characters inside a line: at most 100.
GateResult CheckCacheLines(const std::string& program);

// strace's system calls between two writes of characters inside a line:
// exactly 2 (the write and one wait) for every character judged.
GateResult CheckSystemCalls(const std::string& program);

}  // namespace grolk::bench
