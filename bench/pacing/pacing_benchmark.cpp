// The pacing benchmark: runs the real program on a pseudo-terminal of its
// own at several reading speeds, and `pv -qL RATE` at the matching rates on
// the same harness, and prints how precisely, smoothly and cheaply each one
// types its characters.

#include <sys/prctl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pacing/floor_typist.h"
#include "pacing/pacing_figures.h"
#include "pacing/pacing_counts.h"
#include "pacing/pty_session.h"
#include "pacing/transcript.h"

namespace grolk::bench {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::string_view PromptMarker = "CPU)? ";
constexpr std::string_view WarningMarker = "(Press ESC to stop the torture!)";
constexpr std::string_view FarewellStart = "I hope you survived the Grolk Poetry!";
constexpr std::string_view FarewellEnd = "Select (R) to Restart or any other key to end...";
constexpr std::string_view EscapeKey = "\x1b";
constexpr std::string_view InterruptKey = "\x03";
constexpr std::string_view EndKey = "x";

// How long each speed's recital runs by default, within a range of counts.
constexpr Duration DefaultRecitalLength = seconds(4);
constexpr std::size_t FewestCharacters = 60;
// ESC is the stop key only once the opening line (23 characters) is typed:
// an ESC typed before its last character is dropped.
constexpr std::size_t FewestAllowedCharacters = 30;
constexpr std::size_t MostCharacters = 3000;
// Bytes of input pv and the floor typist hold beyond the characters
// measured, so that they are still typing when they are stopped.
constexpr std::size_t InputMargin = 500;
constexpr std::string_view FloorTypistOption = "--floor-typist";
// Rounds of grolk and the floor typist at each speed: on a shared machine
// the median of five CPU shares is steady to a few per cent, that of three
// is not.
constexpr int DefaultRounds = 5;

// The harness's own timer check: about this long per delay length, for the
// delays short enough that a late wake-up shows.
constexpr Duration TimerBudget = seconds(1);
constexpr Duration LongestTimedDelay = milliseconds(30);
// The CharDelay of speed 1, whose timer lateness is always reported.
constexpr Duration ShortestCharDelay = microseconds(300);

// The targets, as ratios against the floor typist and nominal pacing.
constexpr double MostCpuOverFloor = 1.1;
constexpr double MedianTolerance = 0.01;
constexpr float SteadySpeed = 35;
constexpr double SteadyShare = 0.99;

constexpr Duration StartupTimeout = seconds(10);
constexpr Duration AnswerTimeout = seconds(10);

// One reading speed as the user types it, with the program's pacing counts.
struct Speed {
  std::string text;
  float value = 0;

  // The program's own pacing counts, in time.
  microseconds CharDelay() const { return grolk::CharDelay(value) * DelayUnit; }
  microseconds LinePause() const { return grolk::LinePause(grolk::CharDelay(value)) * DelayUnit; }
};

// Whether the pv column is measured.
enum class PvColumn { Measured, Skipped };

struct Options {
  std::vector<Speed> speeds;
  // Characters per speed; empty for the defaults.
  std::optional<std::size_t> characters;
  PvColumn pv = PvColumn::Measured;
  std::string program = GROLK_PROGRAM_PATH;
  // The name of the program's rows.
  std::string label = "grolk";
  // Runs of the program and of the floor typist, in turn, at each speed.
  int rounds = DefaultRounds;
};

// One target checked on a row, with the figure it was checked on.
struct TargetCheck {
  std::string description;
  bool met = false;
  std::string measured;
};

// Which program a table row measures.
enum class Subject { Grolk, Floor, Pv };

// A table row: one program at one speed.
struct Row {
  Speed speed;
  Subject subject = Subject::Grolk;
  std::string label;
  Duration nominal{};
  PacingFigures figures;
  // The program's CPU share over the floor typist's at the same speed, and
  // the targets checked on the program's rows.
  std::optional<double> cpu_over_floor;
  std::vector<TargetCheck> targets;
};

// What the runs of the program at every speed had in common.
struct StartupFigures {
  std::vector<Duration> exec_to_prompt;
  long peak_memory_kib = 0;
  long pv_peak_memory_kib = 0;
};

// Whether `part` occurs in `text` at or after `from`.
bool Contains(std::string_view text, std::string_view part, std::size_t from = 0) {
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
TimePoint ReadToEnd(PtySession& session, Transcript& transcript, TimePoint deadline) {
  while (const auto chunk = session.Read(deadline)) transcript.Feed(*chunk);
  if (!session.closed()) throw std::runtime_error("timed out waiting for the program to end");
  return *session.closed_time();
}

// The program's CPU time now.
CpuSample SampleCpu(const PtySession& session) {
  return {Clock::now(), session.CpuTime()};
}

// Reads until `characters` have been typed from the record's first character
// on, reading the CPU time at the first and at the last, then types the stop
// key.
void RecordTyping(PtySession& session, RunRecord& record, std::size_t characters,
                  Duration longest_interval, std::string_view stop_key) {
  const std::string& text = record.transcript.text();
  const auto first = record.first_character;
  ReadUntil(session, record.transcript, Clock::now() + AnswerTimeout, "the first character",
            [&] { return text.size() > first; });
  record.cpu_at_first = SampleCpu(session);
  const TimePoint deadline =
      Clock::now() + 3 * longest_interval * static_cast<long long>(characters) + AnswerTimeout;
  ReadUntil(session, record.transcript, deadline, "the last character",
            [&] { return text.size() >= first + characters; });
  record.cpu_at_stop = SampleCpu(session);
  session.Send(stop_key);
  record.stop_time = Clock::now();
}

// Passes the report on; throws unless the program ended with status 0.
ExitReport EndedNormally(ExitReport report, std::string_view program) {
  if (!WIFEXITED(report.wait_status) || WEXITSTATUS(report.wait_status) != 0) {
    throw std::runtime_error(std::string(program) + " did not end with status 0");
  }
  return report;
}

// One pass of grolk, with what is reported once for all speeds.
struct GrolkRun {
  RunRecord record;
  Duration exec_to_prompt{};
  ExitReport exit;
};

// One whole pass: prompt, speed, warning, recital, ESC, farewell, end.
GrolkRun RunGrolk(const Options& options, const Speed& speed, std::size_t characters) {
  PtySession session({{options.program}, std::nullopt, Echo::Kept});
  GrolkRun run;
  Transcript& transcript = run.record.transcript;
  const std::string& text = transcript.text();
  ReadUntil(session, transcript, Clock::now() + StartupTimeout, "the reading-speed prompt",
            [&] { return Contains(text, PromptMarker); });
  run.exec_to_prompt = transcript.last_read_time() - session.exec_time();
  session.Send(speed.text + "\r");
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout, "the warning",
            [&] { return Contains(text, WarningMarker); });
  const std::size_t first = text.find(WarningMarker) + WarningMarker.size();
  run.record.first_character = first;
  RecordTyping(session, run.record, characters, speed.CharDelay() + speed.LinePause(), EscapeKey);
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout, "the farewell",
            [&] { return Contains(text, FarewellEnd, first); });
  run.record.answer_time = transcript.last_read_time();
  run.record.end_character = text.find(FarewellStart, first);
  session.Send(EndKey);
  ReadToEnd(session, transcript, Clock::now() + AnswerTimeout);
  run.exit = EndedNormally(session.Wait(Clock::now() + AnswerTimeout), "grolk");
  return run;
}

// pv's rate in bytes a second that matches one character every CharDelay.
long PvRate(const Speed& speed) {
  return std::max(1L, std::lround(1e6 / static_cast<double>(speed.CharDelay().count())));
}

// How long pv takes for one byte at `rate`.
Duration ByteTime(long rate) {
  return std::chrono::duration_cast<Duration>(seconds(1)) / rate;
}

// The text the program typed, line ends included, repeated to `length`.
std::string TypedText(const RunRecord& record, std::size_t length) {
  std::string typed;
  const auto& characters = record.transcript.characters();
  for (std::size_t index = record.first_character; index < record.end_character; ++index) {
    // The line ends before the first character belong to the warning screen:
    // given to the floor typist, they would count as the opening line's end.
    if (index > record.first_character) {
      typed.append(static_cast<std::size_t>(characters[index].line_ends_before), '\n');
    }
    typed += characters[index].character;
  }
  typed += '\n';
  std::string input;
  while (input.size() < length) input += typed;
  return input;
}

// One run of a typist that is stopped by Ctrl+C (pv, the floor typist).
struct InterruptedRun {
  RunRecord record;
  ExitReport exit;
};

// Runs `command` typing `input` until `characters` have come, then stops it
// with Ctrl+C through the terminal.
InterruptedRun RunUntilInterrupted(std::vector<std::string> command, const std::string& input,
                                   std::size_t characters, Duration longest_interval) {
  PtySession session({std::move(command), input, Echo::Off});
  InterruptedRun run;
  RecordTyping(session, run.record, characters, longest_interval, InterruptKey);
  run.record.answer_time = ReadToEnd(session, run.record.transcript, Clock::now() + AnswerTimeout);
  run.record.end_character = run.record.transcript.characters().size();
  run.exit = session.Wait(Clock::now() + AnswerTimeout);
  return run;
}

// The floor typist: this benchmark run again in its typist mode.
std::vector<std::string> FloorTypistCommand(const Speed& speed) {
  return {"/proc/self/exe", std::string(FloorTypistOption), std::to_string(speed.CharDelay().count()),
          std::to_string(speed.LinePause().count())};
}

// How many characters to measure at a speed.
std::size_t CharacterCount(const Options& options, const Speed& speed) {
  if (options.characters) return *options.characters;
  const auto count = static_cast<std::size_t>(DefaultRecitalLength / speed.CharDelay());
  return std::clamp(count, FewestCharacters, MostCharacters);
}

// Whether pv is on the PATH.
bool PvInstalled() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((folder + "/pv").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Measures one speed, in rounds: grolk's run, then the floor typist's on
// grolk's text and pacing, so that both see the machine as busy as the other;
// then pv once, unless it is skipped.
void MeasureSpeed(const Options& options, const Speed& speed, std::vector<Row>& rows,
                  StartupFigures& startup) {
  const std::size_t characters = CharacterCount(options, speed);
  const NominalPacing grolk_pacing{speed.CharDelay(), Duration::zero(), speed.LinePause(), 1};
  std::vector<RunRecord> grolk_runs;
  std::vector<RunRecord> floor_runs;
  std::string input;
  std::cerr << "speed " << speed.text << ", " << characters << " characters:";
  for (int round = 0; round < options.rounds; ++round) {
    std::cerr << ' ' << options.label;
    GrolkRun grolk = RunGrolk(options, speed, characters);
    startup.exec_to_prompt.push_back(grolk.exec_to_prompt);
    startup.peak_memory_kib = std::max(startup.peak_memory_kib, grolk.exit.peak_memory_kib);
    input = TypedText(grolk.record, characters + InputMargin);
    grolk_runs.push_back(std::move(grolk.record));
    std::cerr << ", floor;";
    floor_runs.push_back(RunUntilInterrupted(FloorTypistCommand(speed), input, characters,
                                             speed.CharDelay() + speed.LinePause())
                             .record);
  }
  rows.push_back({speed, Subject::Grolk, options.label, speed.CharDelay(), ComputeFigures(grolk_runs, grolk_pacing), {}, {}});
  rows.push_back({speed, Subject::Floor, "floor", speed.CharDelay(), ComputeFigures(floor_runs, grolk_pacing), {}, {}});

  if (options.pv == PvColumn::Measured) {
    const long rate = PvRate(speed);
    std::cerr << " pv -qL " << rate;
    const InterruptedRun pv =
        RunUntilInterrupted({"pv", "-qL", std::to_string(rate)}, input, characters, 3 * ByteTime(rate));
    const NominalPacing pv_pacing{ByteTime(rate), ByteTime(rate), Duration::zero(), 0};
    rows.push_back({speed, Subject::Pv, "pv -qL " + std::to_string(rate), ByteTime(rate),
                    ComputeFigures(std::span(&pv.record, 1), pv_pacing), {}, {}});
    startup.pv_peak_memory_kib = std::max(startup.pv_peak_memory_kib, pv.exit.peak_memory_kib);
  }
  std::cerr << '\n';
}

// ---- Formatting ----

// A number with a fixed count of decimals.
std::string Fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// Microseconds below a millisecond, milliseconds above.
std::string FormatDuration(Duration duration) {
  const double microseconds_count = std::chrono::duration<double, std::micro>(duration).count();
  if (microseconds_count < 1000) return Fixed(microseconds_count, 0) + " µs";
  return Fixed(microseconds_count / 1000, 1) + " ms";
}

std::string FormatPercent(double percent, int decimals) {
  return Fixed(percent, decimals) + " %";
}

// Display width: counts characters, not the bytes of UTF-8 ones.
std::size_t Width(std::string_view cell) {
  return static_cast<std::size_t>(std::count_if(cell.begin(), cell.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

// How many of a row's targets were met, for its cell in the table.
std::string TargetSummary(const Row& row) {
  if (row.targets.empty()) return "-";
  const auto met = std::count_if(row.targets.begin(), row.targets.end(), [](const TargetCheck& check) {
    return check.met;
  });
  return std::to_string(met) + "/" + std::to_string(row.targets.size()) + " met";
}

// The cells of one table row, in the order of the heading.
std::vector<std::string> Cells(const Row& row) {
  const PacingFigures& figures = row.figures;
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
          row.cpu_over_floor ? Fixed(*row.cpu_over_floor, 2) + "×" : "-",
          Fixed(figures.bytes_per_character, 3),
          Fixed(figures.bytes_per_character_in_lines, 3),
          figures.stop_to_last_character ? FormatDuration(*figures.stop_to_last_character) : "-",
          FormatDuration(figures.stop_to_answer),
          TargetSummary(row)};
}

// Prints the rows as a Markdown table, padded so it reads in a terminal too.
void PrintTable(const std::vector<Row>& rows) {
  std::vector<std::vector<std::string>> table = {
      {"speed", "program", "nominal", "chars", "median", "p99", "worst", "line end", "±10 %",
       "CPU", "CPU/floor", "B/char", "B/char in lines", "stop→last", "stop→answer", "targets"}};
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
      const std::string padding(widths[column] - Width(cells[column]), ' ');
      // Text columns to the left, figures to the right.
      std::cout << ' ' << (column == 1 ? cells[column] + padding : padding + cells[column]) << " |";
    }
    std::cout << '\n';
  };
  print_line(table.front());
  std::cout << '|';
  for (std::size_t column = 0; column < widths.size(); ++column) {
    std::cout << (column == 1 ? ":" : "-") << std::string(widths[column], '-') << (column == 1 ? "-|" : ":|");
  }
  std::cout << '\n';
  for (auto cells = table.begin() + 1; cells != table.end(); ++cells) print_line(*cells);
}

void PrintLegend() {
  std::cout
      << "\nfloor: the least a paced typist can do here, run by this benchmark on grolk's text and pacing:"
         " write a character, poll the terminal, sleep CharDelay (LinePause after a poem line), on grolk's"
         " fixed schedule of deadlines.\n"
         "pv -qL: Debian's pv at the matching bytes a second.\n"
         "median, p99, worst: each interval between typed characters over its nominal length"
         " (CharDelay, plus LinePause after a poem line; for pv one byte time per byte, line ends"
         " included). line end: the median over the intervals across line ends.\n"
         "Intervals and bytes are pooled over the rounds; CPU and stop times are their medians.\n"
         "±10 %: the share of intervals within 10 % of nominal. CPU: CPU time over wall time while"
         " typing; CPU/floor: over the floor typist's at the same speed. B/char: bytes written per"
         " typed character, with and without the line ends.\n"
         "stop→last, stop→answer: from ESC (floor and pv: Ctrl+C) to the last character (- if none"
         " came), and to the whole farewell on the screen (floor and pv: their exit).\n"
         "targets: how many of the targets below the program's row meets.\n";
}

// Startup time and peak memory, once for all speeds.
void PrintStartup(const StartupFigures& startup, PvColumn pv) {
  if (startup.exec_to_prompt.empty()) return;
  std::vector<Duration> sorted = startup.exec_to_prompt;
  std::sort(sorted.begin(), sorted.end());
  std::cout << "\nStartup: exec to banner and prompt on the screen " << FormatDuration(sorted[sorted.size() / 2])
            << " (median of " << sorted.size() << " starts, " << FormatDuration(sorted.front()) << " to "
            << FormatDuration(sorted.back()) << "); peak memory " << startup.peak_memory_kib << " KiB";
  if (pv == PvColumn::Measured) std::cout << " (pv: " << startup.pv_peak_memory_kib << " KiB)";
  std::cout << ".\n";
}

// ---- Targets ----

// How many misses lay in the delivery rather than in the program's pacing.
std::string DeliveryNote(const PacingFigures& figures) {
  if (figures.late_deliveries == 0) return "";
  return "; " + FormatPercent(100 * figures.share_sent_on_time, 1) + " as written (" +
         std::to_string(figures.late_deliveries) +
         " characters came late and the next one on schedule: delayed between write and read)";
}

// The targets for one of the program's rows, against the floor typist's row
// at the same speed: ratios, so that they hold on any machine.
std::vector<TargetCheck> CheckTargets(const Row& row, const Row& floor) {
  const PacingFigures& figures = row.figures;
  const double cpu_ratio = floor.figures.cpu_percent > 0 ? figures.cpu_percent / floor.figures.cpu_percent
                                                         : std::numeric_limits<double>::infinity();
  std::vector<TargetCheck> checks = {
      {"CPU at most " + Fixed(MostCpuOverFloor, 1) + "× the floor's", cpu_ratio <= MostCpuOverFloor,
       Fixed(cpu_ratio, 2) + "× (" + FormatPercent(figures.cpu_percent, 2) + " against " +
           FormatPercent(floor.figures.cpu_percent, 2) + ")"},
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

// Checks the program's rows against the floor typist's rows at their speeds.
void CheckTargets(std::vector<Row>& rows) {
  for (Row& row : rows) {
    if (row.subject != Subject::Grolk) continue;
    const auto floor = std::find_if(rows.begin(), rows.end(), [&](const Row& other) {
      return other.subject == Subject::Floor && other.speed.text == row.speed.text;
    });
    if (floor == rows.end()) continue;
    row.targets = CheckTargets(row, *floor);
    if (floor->figures.cpu_percent > 0) row.cpu_over_floor = row.figures.cpu_percent / floor->figures.cpu_percent;
  }
}

// Each target of each of the program's rows, met or missed; returns how
// many were missed.
std::size_t PrintTargets(const std::vector<Row>& rows) {
  std::size_t missed = 0;
  for (const Row& row : rows) {
    if (row.targets.empty()) continue;
    std::cout << "\nTargets for " << row.label << " at speed " << row.speed.text << ":\n";
    for (const TargetCheck& check : row.targets) {
      std::cout << (check.met ? "  met     " : "  MISSED  ") << check.description << ": " << check.measured << '\n';
      if (!check.met) ++missed;
    }
  }
  std::cout << '\n' << (missed == 0 ? "Every target met." : std::to_string(missed) + " targets missed.") << '\n';
  return missed;
}

// ---- The machine ----

std::string FirstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The three load averages, which say how busy the machine was.
std::string LoadAverage() {
  std::istringstream fields(FirstLineOf("/proc/loadavg"));
  std::string one, five, fifteen;
  fields >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

// How late clock_nanosleep to an absolute deadline wakes here, with the
// timer slack lowered as the program lowers it: the floor under any pacing.
std::string TimerLateness(Duration length) {
  const auto count = std::clamp<long long>(TimerBudget / length, 50, 1000);
  std::vector<Duration> lateness;
  long long late_beyond_tolerance = 0;
  for (long long sleep = 0; sleep < count; ++sleep) {
    const TimePoint deadline = Clock::now() + length;
    const auto since_epoch = std::chrono::duration_cast<Duration>(deadline.time_since_epoch()).count();
    const timespec wake{static_cast<time_t>(since_epoch / 1'000'000'000),
                        static_cast<long>(since_epoch % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
    lateness.push_back(Clock::now() - deadline);
    if (lateness.back() > length * OnTimeTolerance) ++late_beyond_tolerance;
  }
  std::sort(lateness.begin(), lateness.end());
  return FormatDuration(length) + ": late by " + FormatDuration(lateness[lateness.size() / 2]) +
         " (median), " + FormatDuration(lateness[lateness.size() * 99 / 100]) + " (p99), " +
         FormatDuration(lateness.back()) + " (worst); " +
         FormatPercent(100.0 * static_cast<double>(late_beyond_tolerance) / static_cast<double>(count), 1) +
         " of " + std::to_string(count) + " sleeps more than 10 % late";
}

// What the figures were measured on, and how precise its timer is.
void PrintMachine(const std::vector<Speed>& speeds) {
  utsname system{};
  uname(&system);
  std::cout << "Machine: " << ProcessorName() << ", " << std::thread::hardware_concurrency() << " CPUs, "
            << system.sysname << ' ' << system.release << ", clock source "
            << FirstLineOf("/sys/devices/system/clocksource/clocksource0/current_clocksource")
            << ", load average " << LoadAverage() << ".\n"
            << "Timer, clock_nanosleep to a deadline with 1 ns slack, for 300 µs and each CharDelay up to "
            << FormatDuration(LongestTimedDelay) << ":\n";
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::vector<Duration> lengths = {ShortestCharDelay};
  for (const Speed& speed : speeds) {
    if (speed.CharDelay() <= LongestTimedDelay && speed.CharDelay() != ShortestCharDelay) {
      lengths.push_back(speed.CharDelay());
    }
  }
  for (const Duration length : lengths) std::cout << "  " << TimerLateness(length) << '\n';
  std::cout << '\n';
}

// ---- Command line ----

constexpr std::string_view Usage =
    "usage: grolk_pacing_benchmark [--speeds 1,35,100,600] [--chars N>=30] [--rounds N] [--no-pv]\n"
    "                              [--program PATH [--label NAME]]\n"
    "Runs grolk (or the program at PATH, its rows named NAME) on a pseudo-terminal at each\n"
    "reading speed, in turn with a floor typist on the same text and pacing, N rounds (5),\n"
    "and pv -qL once at the matching rate; prints the pacing figures as a table and checks\n"
    "the program's rows against the targets.\n";

Speed ParseSpeed(const std::string& text) {
  std::size_t used = 0;
  const float value = std::stof(text, &used);
  if (used != text.size() || value < 1 || value > 600) throw std::invalid_argument("speed " + text);
  return {text, value};
}

std::vector<Speed> ParseSpeeds(const std::string& list) {
  std::vector<Speed> speeds;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) speeds.push_back(ParseSpeed(item));
  return speeds;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.speeds = ParseSpeeds("1,35,100,600");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const auto value = [&]() -> const std::string& {
      if (index + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++index];
    };
    if (argument == "--speeds") {
      options.speeds = ParseSpeeds(value());
    } else if (argument == "--chars") {
      options.characters = std::stoul(value());
      if (*options.characters < FewestAllowedCharacters) {
        throw std::invalid_argument("--chars below " + std::to_string(FewestAllowedCharacters));
      }
    } else if (argument == "--no-pv") {
      options.pv = PvColumn::Skipped;
    } else if (argument == "--program") {
      options.program = value();
    } else if (argument == "--label") {
      options.label = value();
    } else if (argument == "--rounds") {
      options.rounds = std::stoi(value());
      if (options.rounds < 1) throw std::invalid_argument("--rounds below 1");
    } else {
      throw std::invalid_argument(argument);
    }
  }
  return options;
}

int RunBenchmark(const Options& options) {
  PrintMachine(options.speeds);
  Options effective = options;
  if (effective.pv == PvColumn::Measured && !PvInstalled()) {
    std::cout << "pv is not installed, so its rows are left out; install Debian's pv to compare"
                 " (sudo apt-get install pv).\n\n";
    effective.pv = PvColumn::Skipped;
  }
  std::vector<Row> rows;
  StartupFigures startup;
  int status = EXIT_SUCCESS;
  for (const Speed& speed : effective.speeds) {
    try {
      MeasureSpeed(effective, speed, rows, startup);
    } catch (const std::exception& error) {
      std::cerr << "speed " << speed.text << ": " << error.what() << '\n';
      status = EXIT_FAILURE;
    }
  }
  CheckTargets(rows);
  std::cout << "Pacing on an 80×25 pseudo-terminal, " << effective.rounds << " rounds a speed:\n\n";
  PrintTable(rows);
  PrintLegend();
  PrintStartup(startup, effective.pv);
  PrintTargets(rows);
  return status;
}

}  // namespace

}  // namespace grolk::bench

int main(int argc, char** argv) {
  if (argc == 4 && argv[1] == grolk::bench::FloorTypistOption) {
    return grolk::bench::RunFloorTypist(std::chrono::microseconds(std::stoll(argv[2])),
                                        std::chrono::microseconds(std::stoll(argv[3])));
  }
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << grolk::bench::Usage;
    return 0;
  }
  grolk::bench::Options options;
  try {
    options = grolk::bench::ParseOptions(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "bad argument: " << error.what() << '\n' << grolk::bench::Usage;
    return 2;
  }
  return grolk::bench::RunBenchmark(options);
}
