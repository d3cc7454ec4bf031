// The scripted platform: keys at chosen moments, a fake clock, the bytes out.
#include "scripted_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace grolk::testing {

void ScriptedPlatform::ResumeAfter(Duration after, Wake::Cause cause) {
  Schedule({start_ + after, cause, {}});
}

void ScriptedPlatform::TypeAt(TimePoint at, std::string bytes) {
  Schedule({at, Wake::Cause::Keys, std::move(bytes)});
}

void ScriptedPlatform::Schedule(Arrival arrival) {
  const auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), arrival.at,
                                      [](TimePoint t, const Arrival& a) { return t < a.at; });
  arrivals_.insert(later, std::move(arrival));
}

void ScriptedPlatform::CountCall() {
  if (++calls_ > call_limit_) throw ScriptExhausted{};
}

void ScriptedPlatform::Write(std::string_view bytes) {
  CountCall();
  written_ = true;
  if (on_write) on_write(bytes);
  if (kind_ == OutputKind::Screen) {
    terminal_.Feed(bytes);
  } else {
    plain_text_ += bytes;
  }
}

void ScriptedPlatform::Bell() {
  ++bells_;
}

Wake ScriptedPlatform::Wait(std::optional<TimePoint> deadline) {
  CountCall();
  for (;;) {
    if (!arrivals_.empty() && arrivals_.front().at <= now_) return TakeArrival();
    if (end_after_script_ && !end_reported_ && !KeysToCome()) {
      end_reported_ = true;
      return {Wake::Cause::InputEnded, {}, now_};
    }
    const TimePoint next = arrivals_.empty() ? TimePoint::max() : arrivals_.front().at;
    if (deadline && *deadline <= next) return ReachDeadline(*deadline);
    // Nothing will ever come: a real program would wait for ever.
    if (next == TimePoint::max()) throw ScriptExhausted{};
    now_ = next;
  }
}

// Returns the arrival that is due, with the key bytes due after it in the
// same read, as a terminal's read would take them.
Wake ScriptedPlatform::TakeArrival() {
  Arrival arrival = std::move(arrivals_.front());
  arrivals_.pop_front();
  if (arrival.cause != Wake::Cause::Keys) {
    terminal_.Feed("\x1b[2J\x1b[r");
    return {arrival.cause, {}, now_};
  }
  while (!arrivals_.empty() && arrivals_.front().at <= now_ && arrivals_.front().cause == Wake::Cause::Keys) {
    arrival.bytes += arrivals_.front().bytes;
    arrivals_.pop_front();
  }
  return {Wake::Cause::Keys, std::move(arrival.bytes), now_};
}

bool ScriptedPlatform::KeysToCome() const {
  return std::any_of(arrivals_.begin(), arrivals_.end(),
                     [](const Arrival& a) { return a.cause == Wake::Cause::Keys; });
}

// Moves the clock to `deadline` (and any lateness scripted for it), never
// back.
Wake ScriptedPlatform::ReachDeadline(TimePoint deadline) {
  // A poll's deadline has always passed: it reaches no deadline.
  if (deadline != AlreadyPast) {
    deadlines_reached_.push_back(deadline - start_);
    now_ = std::max(now_, deadline);
    if (!lateness_.empty()) {
      now_ += lateness_.front();
      lateness_.pop_front();
    }
  }
  return {Wake::Cause::Deadline, {}, now_};
}

std::vector<std::string> ScreenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenModel::Rows; ++row) rows.push_back(screen.RowText(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

ScriptedConsole::ScriptedConsole(OutputKind kind) : platform(kind), console(platform, this) {}

void ScriptedConsole::Attach(const ScreenModel& screen, const RandomSource& random) {
  screen_ = &screen;
  random_ = &random;
}

void ScriptedConsole::Observe(const ConsoleEvent& event) {
  log.push_back(event);
  if (event.kind == ConsoleEvent::Kind::Write) transcript_ += event.text;
  if (event.kind == ConsoleEvent::Kind::LineEnd) transcript_ += '\n';
  // Before the first write the terminal shows what it showed before the
  // program: nothing to compare.
  if (platform.output_kind() == OutputKind::Screen && platform.written() && !mismatch_reported_) {
    const std::string difference = DifferenceFromModel(platform.terminal(), *screen_);
    if (!difference.empty()) {
      mismatch_reported_ = true;
      ADD_FAILURE() << "the bytes drawn do not show the screen model: " << difference;
    }
  }
  if (on_event) on_event(event);
}

}  // namespace grolk::testing
