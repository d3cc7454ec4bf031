// The pacing benchmark's command line: the speeds, rounds and program to measure.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pacing/delays.h"
#include "pacing/median_interval.h"
#include "pacing/reading_speed.h"

namespace grolk::bench {

// One reading speed as the user types it, with the program's pacing counts.
struct Speed {
  std::string text;
  float value = 0;

  // The program's own pacing counts, in time.
  std::chrono::microseconds CharDelay() const { return grolk::CharDelay(value) * DelayUnit; }
  std::chrono::microseconds LinePause() const {
    return grolk::LinePause(grolk::CharDelay(value)) * DelayUnit;
  }
};

// Whether the pv column is measured.
enum class PvColumn { Measured, Skipped };

// Rounds of grolk and the floor typist at each speed: the fewest whose
// median's interval may decide a target against the floor.
inline constexpr int DefaultRounds = static_cast<int>(DecidingRounds);

// What to measure and how, from the command line.
struct Options {
  std::vector<Speed> speeds;
  // Characters per speed; empty for the defaults.
  std::optional<std::size_t> characters;
  PvColumn pv = PvColumn::Measured;
  std::string program;
  // The name of the program's rows.
  std::string label = "grolk";
  // Runs of the program and of the floor typist, in turn, at each speed.
  int rounds = DefaultRounds;
};

// What --help prints, and a bad command line after its complaint.
extern const std::string_view Usage;

// Reads the command line, measuring `default_program` unless --program
// names another; throws std::invalid_argument (or another std::exception
// from a number's conversion) for a bad one.
Options ParseOptions(int argc, char** argv, std::string default_program);

}  // namespace grolk::bench
