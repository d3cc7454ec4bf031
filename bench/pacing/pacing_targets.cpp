// The pacing targets: the program's rows checked against the floor typist's.
#include "pacing/pacing_targets.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

#include "pacing/figure_format.h"

namespace grolk::bench {

namespace {

// The targets, as ratios against the floor typist and nominal pacing.
constexpr double MostCpuOverFloor = 1.1;
// At 1.0 the program must be on time at least as often as the floor typist: shares of 0.97 against
// 0.98 give about 0.990, which is below the limit.
constexpr double LeastShareOverFloor = 1.0;
// Applies to either side of 1, so median ratios between 0.99 and 1.01 pass.
constexpr double MedianTolerance = 0.01;
constexpr float SteadySpeed = 35;
constexpr double SteadyShare = 0.99;
// Serves the figures pooled over the runs. They carry no interval, so their reading is met or
// missed and never undecided.
Reading ReadFigure(bool met) {
  return met ? Reading::Met : Reading::Missed;
}

// The median ratio, its interval and what an undecided reading needs.
std::string IntervalText(const MedianInterval& ratio, Reading reading) {
  std::string text = Fixed(ratio.median, 3) + "× [95 % interval " + Fixed(ratio.low, 3) + "–" +
                     Fixed(ratio.high, 3) + ", " + std::to_string(ratio.rounds) + " rounds]";
  if (reading != Reading::Undecided) return text;
  // Two things leave a reading undecided: too few rounds, or an interval that reaches across the
  // limit. The first is checked first, because its text names the count that is needed.
  if (ratio.rounds < DecidingRounds) return text + "; fewer than " + std::to_string(DecidingRounds) + " rounds never decide";
  return text + "; run more rounds";
}

// How many misses lay in the delivery rather than in the program's pacing.
std::string DeliveryNote(const PacingFigures& figures) {
  // With no late characters the share as written adds nothing, so the caller's text stays as it
  // is.
  if (figures.late_deliveries == 0) return "";
  return "; " + FormatPercent(100 * figures.share_sent_on_time, 1) + " as written (" +
         std::to_string(figures.late_deliveries) +
         " characters came late and the next one on schedule: delayed between write and read)";
}

// Needs row.against_floor to be set, which CheckTargets ensures before it calls TargetsOf;
// ShareTarget relies on the same.
TargetCheck CpuTarget(const Row& row, const Row& floor) {
  const MedianInterval& cpu = row.against_floor->cpu;
  // With enough rounds, an interval of 1.02–1.07 is met, 1.12–1.20 is missed, and 1.05–1.15 stays
  // undecided because it holds the limit 1.1.
  const Reading reading = ReadAgainstLimit(cpu, Limit::AtMost, MostCpuOverFloor);
  // The two percentages are background only. Each is a median over its own runs, so their quotient
  // may differ from the median of the paired ratios that was judged.
  return {"CPU at most " + Fixed(MostCpuOverFloor, 2) + "× the floor's, in the median of the rounds", reading,
          IntervalText(cpu, reading) + " (" + FormatPercent(row.figures.cpu_percent, 2) + " against " +
              FormatPercent(floor.figures.cpu_percent, 2) + ")"};
}

TargetCheck ShareTarget(const Row& row, const Row& floor) {
  const MedianInterval& share = row.against_floor->share_on_time;
  // The limit works the other way round here: the whole interval has to lie on the upper side. The
  // delivery note added to the text explains misses but does not change the reading.
  const Reading reading = ReadAgainstLimit(share, Limit::AtLeast, LeastShareOverFloor);
  return {"at least the floor's share within ±10 %, in the median of the rounds", reading,
          IntervalText(share, reading) + " (pooled " + FormatPercent(100 * row.figures.share_on_time, 1) +
              " against " + FormatPercent(100 * floor.figures.share_on_time, 1) + DeliveryNote(row.figures) +
              ")"};
}

std::vector<TargetCheck> TargetsOf(const Row& row, const Row& floor) {
  const PacingFigures& figures = row.figures;
  std::vector<TargetCheck> checks = {
      CpuTarget(row, floor),
      {"median interval within 1 % of nominal", ReadFigure(std::abs(figures.median_ratio - 1) <= MedianTolerance),
       Fixed(figures.median_ratio, 3)},
      ShareTarget(row, floor)};
  // This check is absolute, not relative to the floor, and slower rows do not get it: they have
  // four targets, rows from speed 35 up have five.
  if (row.speed.value >= SteadySpeed) {
    checks.push_back({"at least 99 % within ±10 % from speed " + Fixed(SteadySpeed, 0) + " up",
                      ReadFigure(figures.share_on_time >= SteadyShare),
                      FormatPercent(100 * figures.share_on_time, 1) + DeliveryNote(figures)});
  }
  // Whole bytes over whole characters: exactly 1 when no byte but the
  // characters themselves was written within a line.
  checks.push_back({"one byte per character in a line", ReadFigure(figures.bytes_per_character_in_lines <= 1.0),
                    Fixed(figures.bytes_per_character_in_lines, 3)});
  return checks;
}

// The row of `subject` at `speed`, if it was measured.
const Row* FindRow(const std::vector<Row>& rows, Subject subject, const Speed& speed) {
  // Speeds are matched by their text, which avoids comparing floating-point values. The pointer
  // returned refers into `rows` and holds only while the vector is not resized.
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
    return row.subject == subject && row.speed.text == speed.text;
  });
  return found == rows.end() ? nullptr : &*found;
}

// At least two characters, the one interval a figure needs.
bool Measured(const Row* row) {
  return row != nullptr && row->figures.characters >= 2;
}

// Names each row the options ask for that is missing or measured nothing;
// returns how many.
std::size_t PrintMissingRows(const std::vector<Row>& rows, const Options& options) {
  // The pairs are the programs expected at each speed; pv joins them only when its column was
  // asked for.
  std::vector<std::pair<Subject, std::string>> expected = {{Subject::Grolk, options.label},
                                                           {Subject::Floor, "floor"}};
  if (options.pv == PvColumn::Measured) expected.emplace_back(Subject::Pv, "pv");
  std::size_t missing = 0;
  for (const Speed& speed : options.speeds) {
    for (const auto& [subject, name] : expected) {
      // A row that exists but holds fewer than two characters counts as missing, just like one
      // that was never added.
      if (Measured(FindRow(rows, subject, speed))) continue;
      std::cout << "\nNo figures for " << name << " at speed " << speed.text << ".";
      ++missing;
    }
  }
  // Each message starts with a line break and ends without one, so the last still has to be
  // closed.
  if (missing > 0) std::cout << '\n';
  return missing;
}

}  // namespace

// Must run before PrintTable and PrintTargets, which only read the targets. Rows are changed in
// place and none is added, so the floor pointer stays valid.
void CheckTargets(std::vector<Row>& rows) {
  for (Row& row : rows) {
    // Rows skipped here keep an empty target list, which the printing code takes as not judged.
    if (row.subject != Subject::Grolk || !row.against_floor) continue;
    const Row* floor = FindRow(rows, Subject::Floor, row.speed);
    if (floor != nullptr) row.targets = TargetsOf(row, *floor);
  }
}

// The reading's word at the start of a target's line, all of one width.
std::string_view ReadingWord(Reading reading) {
  switch (reading) {
    case Reading::Met:
      return "met      ";
    case Reading::Missed:
      return "MISSED   ";
    case Reading::Undecided:
      return "undecided";
  }
  // Reached only by a value outside the enumerators. Leaving out a default lets compilers warn
  // when a new reading has no word.
  return "";
}

Verdict PrintTargets(const std::vector<Row>& rows, const Options& options) {
  std::size_t missed = 0;
  std::size_t undecided = 0;
  std::size_t judged = 0;
  for (const Row& row : rows) {
    if (row.targets.empty()) continue;
    ++judged;
    std::cout << "\nTargets for " << row.label << " at speed " << row.speed.text << ":\n";
    for (const TargetCheck& check : row.targets) {
      std::cout << "  " << ReadingWord(check.reading) << "  " << check.description << ": " << check.measured << '\n';
      if (check.reading == Reading::Missed) ++missed;
      if (check.reading == Reading::Undecided) ++undecided;
    }
  }
  const std::size_t missing = PrintMissingRows(rows, options);
  std::cout << '\n';
  // Comes before the counts, so a gap in the measurements outranks any miss printed above. The
  // second condition covers a run in which no row received targets, for which "Every target met"
  // would otherwise be printed.
  if (missing > 0 || judged == 0) {
    std::cout << "Not every row was measured: the targets are not judged.\n";
    return Verdict::Incomplete;
  }
  if (missed > 0) std::cout << missed << " targets missed.\n";
  if (undecided > 0) std::cout << undecided << " targets undecided: run more rounds.\n";
  // A miss outranks an undecided target: with one missed and two undecided, both counts are
  // printed and SomeMissed is returned.
  if (missed > 0) return Verdict::SomeMissed;
  if (undecided > 0) return Verdict::SomeUndecided;
  std::cout << "Every target met.\n";
  return Verdict::AllMet;
}

}  // namespace grolk::bench
