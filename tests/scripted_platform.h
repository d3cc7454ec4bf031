// The scripted platform: keys at chosen moments, a fake clock, a transcript.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"

namespace grolk::testing {

// A platform for in-process runs: keyboard bytes arrive at chosen moments
// of a fake monotonic clock, sleeping only moves that clock, and the local
// time of day is fixed. Whole passes of the program run instantly.
class ScriptedPlatform final : public Platform {
 public:
  // Queues bytes that are already waiting when the program looks.
  void Type(std::string bytes) { TypeAt(start_, std::move(bytes)); }
  // Queues bytes that arrive `after` the start of the run.
  void TypeAfter(Duration after, std::string bytes) { TypeAt(start_ + after, std::move(bytes)); }
  // Makes the keyboard end once every scripted byte has been read.
  void EndInputAfterScript() { end_after_script_ = true; }
  void SetTimeOfDay(TimeOfDay time) { time_of_day_ = time; }
  // Ends the run (by throwing) once this many console calls were made, so
  // that a test whose script never stops the program fails instead of hanging.
  void SetCallLimit(long limit) { call_limit_ = limit; }
  // Makes the coming sleeps wake this much after their deadlines, in turn, as
  // a busy or suspended machine does; the sleeps after them wake on time.
  void WakeLateBy(std::vector<Duration> lateness) { lateness_.assign(lateness.begin(), lateness.end()); }

  // Time passed on the fake clock since the run started.
  Duration Elapsed() const { return now_ - start_; }
  // The deadline of every sleep so far, as time since the run started.
  const std::vector<Duration>& sleep_deadlines() const { return sleep_deadlines_; }
  // Everything written, as plain text.
  const std::string& transcript() const { return transcript_; }
  int bells() const { return bells_; }

  void Present(const Frame& frame) override;
  void Bell() override;
  InputRead ReadAvailable() override;
  void WaitForInput(std::optional<TimePoint> deadline) override;
  TimePoint Now() override;
  void SleepUntil(TimePoint deadline) override;
  TimeOfDay LocalTimeOfDay() override;

 private:
  struct Arrival {
    TimePoint at;
    std::string bytes;
  };
  void TypeAt(TimePoint at, std::string bytes);
  void CountCall();
  bool InputEnded() const { return end_after_script_ && arrivals_.empty(); }

  TimePoint start_ = TimePoint{} + std::chrono::hours(1);
  TimePoint now_ = start_;
  std::deque<Arrival> arrivals_;
  std::deque<Duration> lateness_;
  std::vector<Duration> sleep_deadlines_;
  bool end_after_script_ = false;
  TimeOfDay time_of_day_{12, 34, 56, 78};
  std::string transcript_;
  int bells_ = 0;
  long calls_ = 0;
  long call_limit_ = 10'000'000;
};

// The screen's rows from the first down to the last non-blank one.
std::vector<std::string> ScreenRows(const ScreenModel& screen);

// A console over a scripted platform that keeps a log of every operation.
struct ScriptedConsole {
  ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  std::vector<std::string> Rows() const { return ScreenRows(console.screen()); }

  ScriptedPlatform platform;
  Console console{platform};
  std::vector<ConsoleEvent> log;
};

// Thrown when a scripted run exceeds its call limit.
struct ScriptExhausted {};

// Runs `program` on `console` and returns the exit status it ended with.
template <typename Program>
int RunUntilExit(Console& console, Program program) {
  try {
    program(console);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

}  // namespace grolk::testing
