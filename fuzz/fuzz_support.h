// What every fuzz target shares: its entry point and helpers to read its input.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/clock_types.h"

// Every fuzz target defines this; libFuzzer or the replay main calls it once
// per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace grolk::fuzzing {

// Stops the run when an invariant fails, so that the fuzzer keeps the input
// that led here as a crash and the replay reports it.
inline void Require(bool condition, const char* invariant) {
  if (condition) return;
  std::fprintf(stderr, "invariant violated: %s\n", invariant);
  std::abort();
}

// Reads a fuzz input front to back as a little script. Reading past the end
// yields zero bytes, so every input is a valid script.
class ScriptReader {
 public:
  ScriptReader(const std::uint8_t* data, std::size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}

  bool AtEnd() const { return text_.empty(); }
  // The next byte, or 0 at the end.
  std::uint8_t TakeByte() {
    if (text_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(text_.front());
    text_.remove_prefix(1);
    return byte;
  }
  // Up to `count` next bytes (fewer at the end).
  std::string_view TakeBytes(std::size_t count) {
    const std::string_view taken = text_.substr(0, count);
    text_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view text_;
};

// Pauses between keyboard reads, chosen around the ESC window so that it
// ends just before, at and just after a read as often as not.
inline Duration PauseFor(std::uint8_t choice, Duration window) {
  using namespace std::chrono_literals;
  const Duration pauses[] = {0ns, 0ns, 1ms, window / 2, window - 1ns, window, window + 1ns, 1s};
  return pauses[choice % std::size(pauses)];
}

// An arbitrary moment well away from the clock's ends.
inline const TimePoint ScriptStart = TimePoint{} + std::chrono::hours(1);

}  // namespace grolk::fuzzing
