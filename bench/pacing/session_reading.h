// Reading a program's output into its transcript, until a text shows or the end.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "pacing/pty_session.h"
#include "pacing/transcript.h"

namespace grolk::bench {

// What grolk shows and the keys that steer it, as the benchmarks look for
// and type them.
inline constexpr std::string_view PromptMarker = "CPU)? ";
inline constexpr std::string_view WarningMarker = "(Press ESC to stop the torture!)";
inline constexpr std::string_view FarewellStart = "I hope you survived the Grolk Poetry!";
inline constexpr std::string_view FarewellEnd = "Select (R) to Restart or any other key to end...";
inline constexpr std::string_view EscapeKey = "\x1b";
inline constexpr std::string_view EndKey = "x";

// Whether `part` occurs in `text` at or after `from`.
inline bool Contains(std::string_view text, std::string_view part, std::size_t from = 0) {
  return text.find(part, from) != std::string_view::npos;
}

// Reads output into the transcript until `done` holds; throws when the
// deadline passes or the program's terminal closes first.
template <typename Condition>
void ReadUntil(PtySession& session, Transcript& transcript, TimePoint deadline,
               std::string_view waiting_for, Condition done) {
  while (!done()) {
    const auto chunk = session.Read(deadline);
    if (!chunk) {
      throw std::runtime_error((session.closed() ? "the program ended before " : "timed out waiting for ") +
                               std::string(waiting_for));
    }
    transcript.Feed(*chunk);
  }
}

// Reads output until the program's terminal closes; returns when it closed.
TimePoint ReadToEnd(PtySession& session, Transcript& transcript, TimePoint deadline);

// Passes the report on; throws unless the program ended with status 0.
ExitReport EndedNormally(ExitReport report, std::string_view program);

}  // namespace grolk::bench
