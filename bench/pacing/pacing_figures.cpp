// The pacing figures of one run: intervals, CPU, bytes and stop times.
#include "pacing/pacing_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace grolk::bench {

namespace {

double Seconds(Duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// One interval between typed characters, against its nominal length.
struct Interval {
  Duration actual{};
  Duration nominal{};
  bool spans_line_end = false;

  // The nominal length must not be zero. 1 is exactly on schedule, 1.5 is half as long again.
  double Ratio() const { return Seconds(actual) / Seconds(nominal); }
};

// Early counts as off schedule just as late does.
bool OnTime(Duration actual, Duration nominal) {
  return std::abs(Seconds(actual) / Seconds(nominal) - 1.0) <= OnTimeTolerance;
}

// A character that came late while the one after it came on schedule: the
// program wrote it on time and the terminal delivered it late.
bool MadeUpFor(const Interval& late, const Interval& next) {
  // With a nominal 10 ms each and a tolerance of a tenth, 15 ms then 5 ms are both off, but their
  // 20 ms together are on time. 15 ms then 10 ms does not count: the delay was kept, not made up.
  return late.Ratio() > 1.0 + OnTimeTolerance && !OnTime(next.actual, next.nominal) &&
         OnTime(late.actual + next.actual, late.nominal + next.nominal);
}

// The nominal interval before `current`, which follows `lines_before` ended lines.
Duration NominalBefore(const TypedCharacter& current, std::size_t lines_before,
                       const NominalPacing& pacing) {
  // Each line end adds its own cost, but the pause is added once however many there are: a stanza
  // break of two line ends takes per_character + 2 × per_line_end + after_line.
  Duration nominal = pacing.per_character + current.line_ends_before * pacing.per_line_end;
  if (current.line_ends_before > 0 && lines_before >= pacing.lines_without_pause) {
    nominal += pacing.after_line;
  }
  return nominal;
}

std::vector<Interval> Intervals(std::span<const TypedCharacter> characters,
                                const NominalPacing& pacing) {
  std::vector<Interval> intervals;
  std::size_t lines_ended = 0;
  for (std::size_t index = 1; index < characters.size(); ++index) {
    const TypedCharacter& current = characters[index];
    const Duration nominal = NominalBefore(current, lines_ended, pacing);
    const Duration actual = current.time - characters[index - 1].time;
    intervals.push_back({actual, nominal, current.line_ends_before > 0});
    // Counted after the nominal length is taken, so that a line end is judged by the lines before
    // it. A stanza break counts as one ended line.
    if (current.line_ends_before > 0) ++lines_ended;
  }
  return intervals;
}

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double fraction) {
  // Needs at least one value. For 50 values, 0.99 gives 49.5, rounded up to rank 50, the last; the
  // clamp keeps a fraction of 0 at the first.
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// For an even count this is the lower of the middle two, 2 for 1, 2, 3, 4, where BootstrapMedian
// gives their mean, 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Percentile(values, 0.5);
}

// The lower median of durations (none for none).
std::optional<Duration> MedianDuration(std::vector<Duration> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

void AddIntervalFigures(const std::vector<Interval>& intervals, PacingFigures& figures) {
  if (intervals.empty()) return;
  std::vector<double> ratios;
  std::vector<double> line_end_ratios;
  std::size_t on_time = 0;
  for (std::size_t index = 0; index < intervals.size(); ++index) {
    const Interval& interval = intervals[index];
    ratios.push_back(interval.Ratio());
    if (interval.spans_line_end) line_end_ratios.push_back(interval.Ratio());
    if (OnTime(interval.actual, interval.nominal)) ++on_time;
    if (index + 1 < intervals.size() && MadeUpFor(interval, intervals[index + 1])) ++figures.late_deliveries;
  }
  std::sort(ratios.begin(), ratios.end());
  figures.median_ratio = Percentile(ratios, 0.5);
  figures.p99_ratio = Percentile(ratios, 0.99);
  figures.worst_ratio = ratios.back();
  if (!line_end_ratios.empty()) figures.line_end_median_ratio = Median(line_end_ratios);
  const auto count = static_cast<double>(intervals.size());
  figures.share_on_time = static_cast<double>(on_time) / count;
  // Neither interval of a made-up pair is in on_time, so each pair adds two. Pairs cannot overlap:
  // two late intervals in a row are late together too. Of 10 intervals with 6 on time and one
  // pair, the shares are 0.6 and 0.8.
  figures.share_sent_on_time = static_cast<double>(on_time + 2 * figures.late_deliveries) / count;
}

// The run's typed characters that are measured.
std::span<const TypedCharacter> MeasuredCharacters(const RunRecord& run) {
  // The range is half open, and end_character must not be below first_character, or the unsigned
  // length wraps.
  return std::span(run.transcript.characters())
      .subspan(run.first_character, run.end_character - run.first_character);
}

// Bytes per character over all runs; what came before each run's first
// character is not counted.
void AddByteFigures(std::span<const RunRecord> runs, PacingFigures& figures) {
  std::size_t characters = 0;
  std::size_t control_bytes = 0;
  std::size_t control_bytes_in_lines = 0;
  for (const RunRecord& run : runs) {
    const auto measured = MeasuredCharacters(run);
    // An empty run must be skipped here, as subspan(1) below needs at least one character.
    if (measured.empty()) continue;
    characters += measured.size();
    for (const TypedCharacter& character : measured.subspan(1)) {
      control_bytes += character.control_bytes_before;
      if (character.line_ends_before == 0) control_bytes_in_lines += character.control_bytes_before;
    }
  }
  if (characters == 0) return;
  const auto count = static_cast<double>(characters);
  // Each character counts as one byte: 100 characters with 30 control bytes, 20 of them within
  // lines, give 1.3 and 1.2.
  figures.bytes_per_character = (count + static_cast<double>(control_bytes)) / count;
  figures.bytes_per_character_in_lines = (count + static_cast<double>(control_bytes_in_lines)) / count;
}

// CPU time over wall time from the first character to the last, in percent.
double CpuPercent(const RunRecord& run) {
  const Duration wall = run.cpu_at_stop.time - run.cpu_at_first.time;
  // Without elapsed time there is nothing to divide by; as a floor figure, this 0 makes Ratio
  // unbounded.
  if (wall <= Duration::zero()) return 0;
  return 100.0 * Seconds(run.cpu_at_stop.cpu - run.cpu_at_first.cpu) / Seconds(wall);
}

void AddRunMedians(std::span<const RunRecord> runs, PacingFigures& figures) {
  std::vector<double> cpu_percents;
  std::vector<Duration> stop_to_last;
  std::vector<Duration> stop_to_answer;
  for (const RunRecord& run : runs) {
    cpu_percents.push_back(CpuPercent(run));
    const auto measured = MeasuredCharacters(run);
    // Runs that typed nothing after the stop are left out, not counted as zero, so the median
    // covers only those that overran and is absent when none did.
    if (!measured.empty() && measured.back().time > run.stop_time) {
      stop_to_last.push_back(measured.back().time - run.stop_time);
    }
    stop_to_answer.push_back(run.answer_time - run.stop_time);
  }
  figures.cpu_percent = Median(cpu_percents);
  figures.stop_to_last_character = MedianDuration(stop_to_last);
  figures.stop_to_answer = MedianDuration(stop_to_answer).value_or(Duration::zero());
}

// A figure over the floor's: unbounded when the floor's is none.
double Ratio(double figure, double floor_figure) {
  // Infinity also stands for 0 over 0, which would otherwise be NaN and break the ordering that
  // the bootstrap's sorting relies on.
  if (floor_figure <= 0) return std::numeric_limits<double>::infinity();
  return figure / floor_figure;
}

}  // namespace

PacingFigures ComputeFigures(std::span<const RunRecord> runs, const NominalPacing& pacing) {
  PacingFigures figures;
  // AddRunMedians takes a median over the runs and needs at least one.
  if (runs.empty()) return figures;
  std::vector<Interval> intervals;
  for (const RunRecord& run : runs) {
    const auto measured = MeasuredCharacters(run);
    figures.characters += measured.size();
    // Taken run by run, so that the gap between two runs is no interval and the count of ended
    // lines starts afresh. The intervals are then pooled, so a longer run weighs more in the
    // ratios, while in the CPU and stop medians each run counts once.
    const auto run_intervals = Intervals(measured, pacing);
    intervals.insert(intervals.end(), run_intervals.begin(), run_intervals.end());
  }
  AddIntervalFigures(intervals, figures);
  AddByteFigures(runs, figures);
  AddRunMedians(runs, figures);
  return figures;
}

std::optional<AgainstFloor> CompareWithFloor(std::span<const RunRecord> runs,
                                             std::span<const RunRecord> floor_runs,
                                             const NominalPacing& pacing) {
  std::vector<double> cpu_ratios;
  std::vector<double> share_ratios;
  // Each run is compared with the floor's run of the same round, and runs without a partner are
  // ignored. 3 % CPU against 2 % gives that round a ratio of 1.5, and the interval is drawn from
  // these ratios.
  for (std::size_t round = 0; round < std::min(runs.size(), floor_runs.size()); ++round) {
    cpu_ratios.push_back(Ratio(CpuPercent(runs[round]), CpuPercent(floor_runs[round])));
    share_ratios.push_back(Ratio(ComputeFigures(runs.subspan(round, 1), pacing).share_on_time,
                                 ComputeFigures(floor_runs.subspan(round, 1), pacing).share_on_time));
  }
  // BootstrapMedian must not be given an empty set.
  if (cpu_ratios.empty()) return std::nullopt;
  return AgainstFloor{BootstrapMedian(cpu_ratios), BootstrapMedian(share_ratios)};
}

}  // namespace grolk::bench
