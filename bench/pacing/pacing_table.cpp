// The pacing table: the rows as Markdown, its legend and the startup figures.
#include "pacing/pacing_table.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

#include "pacing/figure_format.h"

namespace grolk::bench {

namespace {

// Display width: counts characters, not the bytes of UTF-8 ones.
std::size_t Width(std::string_view cell) {
  // A UTF-8 continuation byte has the bit pattern 10xxxxxx, so masking with 0xC0 leaves 0x80;
  // counting the other bytes counts each character once. "1.05×" is six bytes but counts as five.
  // This gives columns on the screen as long as each character fills one, as ±, ×, – and → do.
  return static_cast<std::size_t>(std::count_if(cell.begin(), cell.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

// How many of a row's targets were met, for its cell in the table.
std::string TargetSummary(const Row& row) {
  // Targets are filled in by CheckTargets, and only for the program's own rows that have a floor
  // comparison, so floor and pv rows show the dash.
  if (row.targets.empty()) return "-";
  // An undecided target stays in the total but does not count as met: five targets with one
  // undecided and none missed read "4/5 met".
  const auto met = std::count_if(row.targets.begin(), row.targets.end(), [](const TargetCheck& check) {
    return check.reading == Reading::Met;
  });
  return std::to_string(met) + "/" + std::to_string(row.targets.size()) + " met";
}

// The median CPU ratio of the rounds.
std::string CpuRatioCell(const std::optional<AgainstFloor>& against_floor) {
  // The comparison is absent when no round could be paired with the floor typist's, and the cell
  // then shows a dash rather than a zero.
  return against_floor ? Fixed(against_floor->cpu.median, 2) + "×" : "-";
}

// The bootstrap 95 % interval of that median.
std::string CpuIntervalCell(const std::optional<AgainstFloor>& against_floor) {
  return against_floor ? Fixed(against_floor->cpu.low, 2) + "–" + Fixed(against_floor->cpu.high, 2) : "-";
}

// The cells of one table row, in the order of the heading.
std::vector<std::string> Cells(const Row& row) {
  const PacingFigures& figures = row.figures;
  // PrintTable sizes its widths by the heading, so this list must keep exactly as many cells as
  // the heading has names; one more would index past the widths. share_on_time is a fraction and
  // is multiplied by 100 here, while cpu_percent already is a percentage.
  return {row.speed.text,
          row.label,
          FormatDuration(row.nominal),
          std::to_string(figures.characters),
          Fixed(figures.median_ratio, 3),
          Fixed(figures.p99_ratio, 3),
          Fixed(figures.worst_ratio, 3),
          figures.line_end_median_ratio ? Fixed(*figures.line_end_median_ratio, 3) : "-",
          FormatPercent(100 * figures.share_on_time, 1),
          FormatPercent(figures.cpu_percent, 2),
          CpuRatioCell(row.against_floor),
          CpuIntervalCell(row.against_floor),
          Fixed(figures.bytes_per_character, 3),
          Fixed(figures.bytes_per_character_in_lines, 3),
          figures.stop_to_last_character ? FormatDuration(*figures.stop_to_last_character) : "-",
          FormatDuration(figures.stop_to_answer),
          TargetSummary(row)};
}

}  // namespace

// Works in two passes, because a column's width is known only once each row has been turned into
// text: first the cells are gathered and measured, then the lines are printed.
void PrintTable(const std::vector<Row>& rows) {
  // The heading is the first entry, so it counts towards the widths and the table is never empty,
  // even without rows.
  std::vector<std::vector<std::string>> table = {
      {"speed", "program", "nominal", "chars", "median", "p99", "worst", "line end", "±10 %", "CPU",
       "CPU/floor", "95 % interval", "B/char", "B/char in lines", "stop→last", "stop→answer", "targets"}};
  for (const Row& row : rows) table.push_back(Cells(row));
  std::vector<std::size_t> widths(table.front().size(), 0);
  for (const auto& cells : table) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      widths[column] = std::max(widths[column], Width(cells[column]));
    }
  }
  const auto print_line = [&](const std::vector<std::string>& cells) {
    std::cout << '|';
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // The subtraction cannot wrap, since each width is the maximum over these same cells.
      // Padding is measured in characters: in a column nine wide, "1.05×" gets four blanks, where
      // its byte count would give three.
      const std::string padding(widths[column] - Width(cells[column]), ' ');
      // Text columns to the left, figures to the right.
      std::cout << ' ' << (column == 1 ? cells[column] + padding : padding + cells[column]) << " |";
    }
    std::cout << '\n';
  };
  print_line(table.front());
  std::cout << '|';
  for (std::size_t column = 0; column < widths.size(); ++column) {
    // The colon's side tells Markdown the alignment. Each cell here is the width plus two
    // characters, matching the blanks around a printed cell: a width of 5 gives six dashes and a
    // colon.
    std::cout << (column == 1 ? ":" : "-") << std::string(widths[column], '-') << (column == 1 ? "-|" : ":|");
  }
  std::cout << '\n';
  // Starts after the heading, which is already printed above the rule.
  for (auto cells = table.begin() + 1; cells != table.end(); ++cells) print_line(*cells);
}

void PrintLegend() {
  // The limits quoted in this text are typed in by hand, not taken from constants such as
  // OnTimeTolerance, so a change to a constant must be repeated here.
  std::cout
      << "\nfloor: the least a paced typist can do here, a plain C loop on grolk's text and pacing, its"
         " terminal raw as grolk's: write a character, sleep to the next deadline of grolk's fixed"
         " schedule (CharDelay, LinePause after a poem line) with clock_nanosleep, nothing else.\n"
         "pv -qL: Debian's pv at the matching bytes a second.\n"
         "median, p99, worst: each interval between typed characters over its nominal length"
         " (CharDelay, plus LinePause after a poem line; for pv one byte time per byte, line ends"
         " included). line end: the median over the intervals across line ends.\n"
         "Intervals and bytes are pooled over the rounds; CPU and stop times are their medians.\n"
         "±10 %: the share of intervals within 10 % of nominal. CPU: CPU time over wall time while"
         " typing. CPU/floor: the median over the rounds of the program's CPU over the floor typist's"
         " in the same round (each round runs the program, then the floor typist); 95 % interval: that"
         " median's bootstrap interval. B/char: bytes written per typed character, with and without"
         " the line ends.\n"
         "stop→last, stop→answer: from ESC (floor: SIGINT; pv: Ctrl+C) to the last character (- if none"
         " came), and to the whole farewell on the screen (floor and pv: their exit).\n"
         "targets: how many of the targets below the program's row meets; a target against the floor is"
         " met or missed only when its median's whole interval lies on one side of its limit, over at"
         " least 30 rounds.\n";
}

void PrintStartup(const StartupFigures& startup, PvColumn pv) {
  // This return also guards the lookups below, which need at least one start.
  if (startup.exec_to_prompt.empty()) return;
  // Sorts a copy, as the figures are const; order then gives the least, the middle and the
  // greatest.
  std::vector<Duration> sorted = startup.exec_to_prompt;
  std::sort(sorted.begin(), sorted.end());
  // The element at half the count is the median: index 2 of five starts. Of four starts it is also
  // index 2, the upper of the two middle ones, with no averaging.
  std::cout << "\nStartup: exec to banner and prompt on the screen " << FormatDuration(sorted[sorted.size() / 2])
            << " (median of " << sorted.size() << " starts, " << FormatDuration(sorted.front()) << " to "
            << FormatDuration(sorted.back()) << "); peak memory " << startup.peak_memory_kib << " KiB";
  if (pv == PvColumn::Measured) std::cout << " (pv: " << startup.pv_peak_memory_kib << " KiB)";
  std::cout << ".\n";
}

}  // namespace grolk::bench
