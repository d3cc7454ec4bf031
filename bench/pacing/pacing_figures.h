// The pacing figures of one run: intervals, CPU, bytes and stop times.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "pacing/median_interval.h"
#include "pacing/pty_session.h"
#include "pacing/transcript.h"

namespace grolk::bench {

// The pace a program is meant to keep between two typed characters.
struct NominalPacing {
  Duration per_character{};
  // Added for each line end between the two characters.
  Duration per_line_end{};
  // Added once where line ends lie between them, except after the first
  // `lines_without_pause` lines.
  Duration after_line{};
  std::size_t lines_without_pause = 0;
};

// A reading of a program's CPU time, and when it was taken.
struct CpuSample {
  TimePoint time;
  Duration cpu{};
};

// What one run of a program left for the figures.
struct RunRecord {
  Transcript transcript;
  // The measured characters: [first_character, end_character) of the
  // transcript, the last of them typed after the stop key.
  std::size_t first_character = 0;
  std::size_t end_character = 0;
  CpuSample cpu_at_first;
  CpuSample cpu_at_stop;
  // When the stop key was typed, and when the program had answered it (the
  // farewell on the screen, or the terminal closed).
  TimePoint stop_time;
  TimePoint answer_time;
};

// The figures the benchmark reports for one program at one speed, over
// one or more runs.
struct PacingFigures {
  std::size_t characters = 0;
  // Each interval between typed characters over its nominal length.
  double median_ratio = 0;
  double p99_ratio = 0;
  double worst_ratio = 0;
  // The same median over the intervals that span a line end only.
  std::optional<double> line_end_median_ratio;
  // The share of intervals within ±10 % of their nominal length.
  double share_on_time = 0;
  // Characters that came late while the next one came on schedule, so that
  // the delay lay between the program's write and the harness's read; and
  // the share on time with both intervals of each such pair counted as on
  // time, which is the program's own pacing as written.
  std::size_t late_deliveries = 0;
  double share_sent_on_time = 0;
  // CPU time over wall time while the characters were typed, in percent;
  // the median of the runs, so that one run disturbed by a busy machine
  // does not decide it.
  double cpu_percent = 0;
  // Bytes written per typed character, with and without the line ends.
  double bytes_per_character = 0;
  double bytes_per_character_in_lines = 0;
  // From the stop key to the last character, and to the answer (medians of
  // the runs).
  std::optional<Duration> stop_to_last_character;
  Duration stop_to_answer{};
};

// A program's figures over the floor typist's, taken round by round: each
// round runs both on the same text one after the other, so that both see
// the machine equally busy. The median of the rounds' ratios judges, by its
// bootstrap interval.
struct AgainstFloor {
  // CPU share over the floor's.
  MedianInterval cpu;
  // Share of intervals within ±10 % of nominal over the floor's.
  MedianInterval share_on_time;
};

// The share of intervals that may stray from their nominal length.
inline constexpr double OnTimeTolerance = 0.10;

// Computes the figures of runs against the pace they were meant to keep:
// their intervals and bytes pooled, their CPU shares and stop times as medians.
PacingFigures ComputeFigures(std::span<const RunRecord> runs, const NominalPacing& pacing);

// Compares runs with the floor typist's runs of the same rounds, pairing
// them in order; none for no pair.
std::optional<AgainstFloor> CompareWithFloor(std::span<const RunRecord> runs,
                                             std::span<const RunRecord> floor_runs,
                                             const NominalPacing& pacing);

}  // namespace grolk::bench
