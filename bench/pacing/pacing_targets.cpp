// The pacing targets: the program's rows checked against the floor typist's.
#include "pacing/pacing_targets.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "pacing/figure_format.h"

namespace grolk::bench {

namespace {

// The targets, as ratios against the floor typist and nominal pacing.
constexpr double MostCpuOverFloor = 1.1;
constexpr double MedianTolerance = 0.01;
constexpr float SteadySpeed = 35;
constexpr double SteadyShare = 0.99;

// How many misses lay in the delivery rather than in the program's pacing.
std::string DeliveryNote(const PacingFigures& figures) {
  if (figures.late_deliveries == 0) return "";
  return "; " + FormatPercent(100 * figures.share_sent_on_time, 1) + " as written (" +
         std::to_string(figures.late_deliveries) +
         " characters came late and the next one on schedule: delayed between write and read)";
}

TargetCheck CpuTarget(const CpuOverFloor& cpu, const Row& row, const Row& floor) {
  return {"CPU at most " + Fixed(MostCpuOverFloor, 1) + "× the floor's, in the median of the rounds",
          cpu.median <= MostCpuOverFloor,
          Fixed(cpu.median, 2) + "× (rounds " + Fixed(cpu.lowest, 2) + "× to " + Fixed(cpu.highest, 2) +
              "×; " + FormatPercent(row.figures.cpu_percent, 2) + " against " +
              FormatPercent(floor.figures.cpu_percent, 2) + ")"};
}

std::vector<TargetCheck> TargetsOf(const Row& row, const Row& floor) {
  const PacingFigures& figures = row.figures;
  std::vector<TargetCheck> checks = {
      CpuTarget(*row.cpu_over_floor, row, floor),
      {"median interval within 1 % of nominal", std::abs(figures.median_ratio - 1) <= MedianTolerance,
       Fixed(figures.median_ratio, 3)},
      {"at least the floor's share within ±10 %", figures.share_on_time >= floor.figures.share_on_time,
       FormatPercent(100 * figures.share_on_time, 1) + " against " +
           FormatPercent(100 * floor.figures.share_on_time, 1) + DeliveryNote(figures)}};
  if (row.speed.value >= SteadySpeed) {
    checks.push_back({"at least 99 % within ±10 % from speed " + Fixed(SteadySpeed, 0) + " up",
                      figures.share_on_time >= SteadyShare,
                      FormatPercent(100 * figures.share_on_time, 1) + DeliveryNote(figures)});
  }
  // Whole bytes over whole characters: exactly 1 when no byte but the
  // characters themselves was written within a line.
  checks.push_back({"one byte per character in a line", figures.bytes_per_character_in_lines <= 1.0,
                    Fixed(figures.bytes_per_character_in_lines, 3)});
  return checks;
}

// The row of `subject` at `speed`, if it was measured.
const Row* FindRow(const std::vector<Row>& rows, Subject subject, const Speed& speed) {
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
  std::vector<std::pair<Subject, std::string>> expected = {{Subject::Grolk, options.label},
                                                           {Subject::Floor, "floor"}};
  if (options.pv == PvColumn::Measured) expected.emplace_back(Subject::Pv, "pv");
  std::size_t missing = 0;
  for (const Speed& speed : options.speeds) {
    for (const auto& [subject, name] : expected) {
      if (Measured(FindRow(rows, subject, speed))) continue;
      std::cout << "\nNo figures for " << name << " at speed " << speed.text << ".";
      ++missing;
    }
  }
  if (missing > 0) std::cout << '\n';
  return missing;
}

}  // namespace

void CheckTargets(std::vector<Row>& rows) {
  for (Row& row : rows) {
    if (row.subject != Subject::Grolk || !row.cpu_over_floor) continue;
    const Row* floor = FindRow(rows, Subject::Floor, row.speed);
    if (floor != nullptr) row.targets = TargetsOf(row, *floor);
  }
}

Verdict PrintTargets(const std::vector<Row>& rows, const Options& options) {
  std::size_t missed = 0;
  std::size_t judged = 0;
  for (const Row& row : rows) {
    if (row.targets.empty()) continue;
    ++judged;
    std::cout << "\nTargets for " << row.label << " at speed " << row.speed.text << ":\n";
    for (const TargetCheck& check : row.targets) {
      std::cout << (check.met ? "  met     " : "  MISSED  ") << check.description << ": " << check.measured << '\n';
      if (!check.met) ++missed;
    }
  }
  const std::size_t missing = PrintMissingRows(rows, options);
  std::cout << '\n';
  if (missing > 0 || judged == 0) {
    std::cout << "Not every row was measured: the targets are not judged.\n";
    return Verdict::Incomplete;
  }
  if (missed > 0) {
    std::cout << missed << " targets missed.\n";
    return Verdict::SomeMissed;
  }
  std::cout << "Every target met.\n";
  return Verdict::AllMet;
}

}  // namespace grolk::bench
