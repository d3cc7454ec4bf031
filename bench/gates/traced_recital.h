// grolk's recital under a tracer, on a pseudo-terminal of the gates' own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grolk::bench {

// The speed and seed every gate measures at, so that each run types the
// same poem at the same pace.
inline constexpr std::string_view GateSpeed = "35";
inline constexpr std::string_view GateSeed = "1000";

// Runs `tracer` (its command and options, the program's path last to
// come) with `program` at the gates' speed and seed on an 80×25
// pseudo-terminal, until at least `characters` are typed after the warning;
// then stops the recital with ESC and ends the program at the farewell.
// Returns how many characters it typed from the first to the farewell.
// Throws std::runtime_error when it does not get that far or does not end
// with status 0.
std::size_t RunTracedRecital(std::vector<std::string> tracer, const std::string& program,
                             std::size_t characters);

}  // namespace grolk::bench
