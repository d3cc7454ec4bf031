// grolk's recital, or the floor typist's, under a tracer on a pseudo-terminal of the gates' own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grolk::bench {

// The speed the gates' limits hold at, and the seed every gate measures
// with, so that each run types the same poem.
inline constexpr std::string_view GateSpeed = "35";
inline constexpr std::string_view GateSeed = "1000";

// Which typist a gate measures: grolk, or for comparison the floor typist
// on grolk's poem and pacing.
enum class Typist { Grolk, Floor };

// What a gate measures: the typist, the grolk whose pacing and poem it
// takes (and runs, for grolk's own figures), and the reading speed.
struct GateSubject {
  Typist typist = Typist::Grolk;
  std::string program;
  std::string speed{GateSpeed};
};

// Runs `tracer` (its command and options, the typist's path last to come)
// with the subject's typist at its speed and the gates' seed on an 80×25
// pseudo-terminal, until at least `characters` are typed; then stops it:
// grolk by ESC after its warning and the answer to its farewell, the floor
// typist by SIGINT. Returns how many characters it typed (grolk's from the
// first after the warning to the farewell). Throws std::runtime_error when
// the typist does not get that far, or grolk does not end with status 0.
std::size_t RunTraced(std::vector<std::string> tracer, const GateSubject& subject, std::size_t characters);

}  // namespace grolk::bench
