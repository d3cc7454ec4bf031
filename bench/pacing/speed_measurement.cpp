// Measuring one speed: the program, the floor typist and pv on pseudo-terminals.
#include "pacing/speed_measurement.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pacing/pty_session.h"
#include "pacing/session_reading.h"
#include "pacing/transcript.h"

namespace grolk::bench {

namespace {

using std::chrono::seconds;

constexpr std::string_view CtrlC = "\x03";

// How long each speed's recital runs by default, within a range of counts.
constexpr Duration DefaultRecitalLength = seconds(4);
constexpr std::size_t FewestCharacters = 60;
constexpr std::size_t MostCharacters = 3000;
// Bytes of input pv and the floor typist hold beyond the characters
// measured, so that they are still typing when they are stopped.
constexpr std::size_t InputMargin = 500;

constexpr Duration StartupTimeout = seconds(10);
constexpr Duration AnswerTimeout = seconds(10);

// The program's CPU time now.
CpuSample SampleCpu(const PtySession& session) {
  return {Clock::now(), session.CpuTime()};
}

// How a typist is stopped: grolk by ESC, pv by Ctrl+C through its cooked
// terminal, the floor typist, whose raw terminal takes Ctrl+C as a byte, by
// SIGINT.
enum class StopBy { Escape, ControlC, Interrupt };

void Stop(PtySession& session, StopBy stop) {
  switch (stop) {
    case StopBy::Escape:
      return session.Send(EscapeKey);
    case StopBy::ControlC:
      return session.Send(CtrlC);
    case StopBy::Interrupt:
      return session.Interrupt();
  }
}

// Reads until `characters` have been typed from the record's first character
// on, reading the CPU time at the first and at the last, then stops the typist.
void RecordTyping(PtySession& session, RunRecord& record, std::size_t characters,
                  Duration longest_interval, StopBy stop) {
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
  Stop(session, stop);
  record.stop_time = Clock::now();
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
  RecordTyping(session, run.record, characters, speed.CharDelay() + speed.LinePause(), StopBy::Escape);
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

// One run of a typist that is interrupted (pv, the floor typist).
struct InterruptedRun {
  RunRecord record;
  ExitReport exit;
};

// Runs `command` typing `input` until `characters` have come, then stops it
// as `stop` says.
InterruptedRun RunUntilInterrupted(std::vector<std::string> command, const std::string& input,
                                   std::size_t characters, Duration longest_interval, StopBy stop) {
  PtySession session({std::move(command), input, Echo::Off});
  InterruptedRun run;
  RecordTyping(session, run.record, characters, longest_interval, stop);
  run.record.answer_time = ReadToEnd(session, run.record.transcript, Clock::now() + AnswerTimeout);
  run.record.end_character = run.record.transcript.characters().size();
  run.exit = session.Wait(Clock::now() + AnswerTimeout);
  return run;
}

// The floor typist, built beside this benchmark.
std::vector<std::string> FloorTypistCommand(const Speed& speed) {
  return {GROLK_FLOOR_TYPIST_PATH, std::to_string(speed.CharDelay().count()),
          std::to_string(speed.LinePause().count())};
}

// How many characters to measure at a speed.
std::size_t CharacterCount(const Options& options, const Speed& speed) {
  if (options.characters) return *options.characters;
  const auto count = static_cast<std::size_t>(DefaultRecitalLength / speed.CharDelay());
  return std::clamp(count, FewestCharacters, MostCharacters);
}

// pv at the rate matching the speed, once, on the program's text.
Row MeasurePv(const Speed& speed, const std::string& input, std::size_t characters,
              StartupFigures& startup) {
  const long rate = PvRate(speed);
  std::cerr << " pv -qL " << rate;
  const InterruptedRun pv =
      RunUntilInterrupted({"pv", "-qL", std::to_string(rate)}, input, characters, 3 * ByteTime(rate), StopBy::ControlC);
  const NominalPacing pv_pacing{ByteTime(rate), ByteTime(rate), Duration::zero(), 0};
  startup.pv_peak_memory_kib = std::max(startup.pv_peak_memory_kib, pv.exit.peak_memory_kib);
  return {speed, Subject::Pv, "pv -qL " + std::to_string(rate), ByteTime(rate),
          ComputeFigures(std::span(&pv.record, 1), pv_pacing), {}, {}};
}

}  // namespace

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
                                             speed.CharDelay() + speed.LinePause(), StopBy::Interrupt)
                             .record);
  }
  std::vector<Row> speed_rows = {
      {speed, Subject::Grolk, options.label, speed.CharDelay(), ComputeFigures(grolk_runs, grolk_pacing),
       CompareWithFloor(grolk_runs, floor_runs, grolk_pacing), {}},
      {speed, Subject::Floor, "floor", speed.CharDelay(), ComputeFigures(floor_runs, grolk_pacing), {}, {}}};
  if (options.pv == PvColumn::Measured) speed_rows.push_back(MeasurePv(speed, input, characters, startup));
  rows.insert(rows.end(), speed_rows.begin(), speed_rows.end());
  std::cerr << '\n';
}

}  // namespace grolk::bench
