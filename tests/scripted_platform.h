// The scripted platform: keys at chosen moments, a fake clock, the bytes out.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "vt_screen.h"

namespace grolk::testing {

// A platform for in-process runs: keyboard bytes, resizes and resumes come
// at chosen moments of a fake monotonic clock, waiting only moves that
// clock, and the local time of day is fixed. The bytes the console writes
// are drawn on a terminal model (or kept as plain text). Whole passes of
// the program run instantly.
class ScriptedPlatform final : public Platform {
 public:
  explicit ScriptedPlatform(OutputKind kind = OutputKind::Screen,
                            KeyboardKind keyboard = KeyboardKind::PlainBytes)
      : kind_(kind), keyboard_kind_(keyboard) {}

  // Queues bytes that are already waiting when the program looks.
  void Type(std::string bytes) { TypeAt(start_, std::move(bytes)); }
  // Queues bytes that arrive `after` the start of the run.
  void TypeAfter(Duration after, std::string bytes) { TypeAt(start_ + after, std::move(bytes)); }
  // Continues the program `after` the start of the run, as after a stop
  // that handed the terminal back (ResumedAfterHandBack) or one that could
  // not (Resumed): meanwhile the terminal lost what it showed (a shell
  // cleared it).
  void ResumeAfter(Duration after, Wake::Cause cause = Wake::Cause::ResumedAfterHandBack);
  // Makes the keyboard end once every scripted byte has been read.
  void EndInputAfterScript() { end_after_script_ = true; }
  void SetTimeOfDay(TimeOfDay time) { time_of_day_ = time; }
  // Ends the run (by throwing) once this many platform calls were made, so
  // that a test whose script never stops the program fails instead of hanging.
  void SetCallLimit(long limit) { call_limit_ = limit; }
  // Makes the coming waits that reach their deadlines wake this much after
  // them, in turn, as a busy or suspended machine does; the waits after
  // them wake on time.
  void WakeLateBy(std::vector<Duration> lateness) { lateness_.assign(lateness.begin(), lateness.end()); }

  // Time passed on the fake clock since the run started.
  Duration Elapsed() const { return now_ - start_; }
  // The deadline of every wait that ran to its deadline, as time since the
  // run started.
  const std::vector<Duration>& deadlines_reached() const { return deadlines_reached_; }
  // Whether anything has been written yet.
  bool written() const { return written_; }
  // The terminal model that the screen's bytes were drawn on.
  const VtScreen& terminal() const { return terminal_; }
  // Everything written as plain text, for plain-text output.
  const std::string& plain_text() const { return plain_text_; }
  // The bytes that would hand the terminal back now, whole and the
  // keyboard's part.
  const std::string& hand_back() const { return hand_back_; }
  const std::string& keyboard_hand_back() const { return keyboard_hand_back_; }
  int bells() const { return bells_; }

  // Called with the bytes of every write, for a test's own look.
  std::function<void(std::string_view)> on_write;
  // The terminal's size: 80×25 unless a test says otherwise.
  TerminalSize size;

  OutputKind output_kind() const override { return kind_; }
  KeyboardKind keyboard_kind() const override { return keyboard_kind_; }
  TerminalSize Size() override { return size; }
  void Write(std::string_view bytes) override;
  void SetHandBack(HandBackBytes bytes) override {
    hand_back_ = bytes.whole;
    keyboard_hand_back_ = bytes.keyboard;
  }
  void Bell() override;
  Wake Wait(std::optional<TimePoint> deadline) override;
  TimePoint Now() override { return now_; }
  TimeOfDay LocalTimeOfDay() override { return time_of_day_; }

 private:
  struct Arrival {
    TimePoint at;
    Wake::Cause cause;
    std::string bytes;
  };
  void TypeAt(TimePoint at, std::string bytes);
  void Schedule(Arrival arrival);
  void CountCall();
  Wake TakeArrival();
  bool KeysToCome() const;
  Wake ReachDeadline(TimePoint deadline);

  OutputKind kind_;
  KeyboardKind keyboard_kind_;
  TimePoint start_ = TimePoint{} + std::chrono::hours(1);
  TimePoint now_ = start_;
  std::deque<Arrival> arrivals_;
  std::deque<Duration> lateness_;
  std::vector<Duration> deadlines_reached_;
  bool end_after_script_ = false;
  bool end_reported_ = false;
  TimeOfDay time_of_day_{12, 34, 56, 78};
  VtScreen terminal_{ScreenModel::Rows, ScreenModel::Columns};
  std::string plain_text_;
  bool written_ = false;
  std::string hand_back_;
  std::string keyboard_hand_back_;
  int bells_ = 0;
  long calls_ = 0;
  long call_limit_ = 10'000'000;
};

// The screen's rows from the first down to the last non-blank one.
std::vector<std::string> ScreenRows(const ScreenModel& screen);

// A console over a scripted platform that keeps a log of every operation
// and checks, after each, that the bytes drawn show exactly the model.
class ScriptedConsole final : public ConsoleObserver {
 public:
  explicit ScriptedConsole(OutputKind kind = OutputKind::Screen);
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  const ScreenModel& screen() const { return *screen_; }
  const RandomSource& random() const { return *random_; }
  std::vector<std::string> Rows() const { return ScreenRows(*screen_); }
  // The operations' texts and line ends, in order.
  const std::string& transcript() const { return transcript_; }

  void Attach(const ScreenModel& screen, const RandomSource& random) override;
  void Observe(const ConsoleEvent& event) override;

  ScriptedPlatform platform;
  std::vector<ConsoleEvent> log;
  // Called after each operation has been logged, for a test's own look.
  std::function<void(const ConsoleEvent&)> on_event;

 private:
  const ScreenModel* screen_ = nullptr;
  const RandomSource* random_ = nullptr;
  std::string transcript_;
  bool mismatch_reported_ = false;

 public:
  Console console;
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
