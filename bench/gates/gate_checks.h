// The gates that do not wander: user instructions, cache lines and system calls per typed character.
#pragma once

#include <stdexcept>
#include <string>

#include "gates/traced_recital.h"

namespace grolk::bench {

// What a gate measured, said in a sentence; its limit; and whether the
// figure is within it (the floor typist's always is: it has none).
struct GateResult {
  std::string figure;
  std::string limit;
  bool within = true;
};

// Thrown by a gate whose tracer is not installed: it measured nothing.
struct MissingTool : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// callgrind's user instructions per typed character, from the difference
// between a short and a long recital: at most 1.1× the committed figure.
GateResult CheckInstructions(const GateSubject& subject);

// lackey's median of the distinct 64-byte cache lines touched between two
// writes of characters inside a line: at most 100.
GateResult CheckCacheLines(const GateSubject& subject);

// strace's system calls between two writes of characters inside a line:
// exactly 2 (the write and one wait) for the median character judged, and
// no more for any.
GateResult CheckSystemCalls(const GateSubject& subject);

}  // namespace grolk::bench
