// The scripted platform: keys at chosen moments, a fake clock, a transcript.
#include "scripted_platform.h"

#include <algorithm>

namespace grolk::testing {

void ScriptedPlatform::TypeAt(TimePoint at, std::string bytes) {
  const auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                                      [](TimePoint t, const Arrival& a) { return t < a.at; });
  arrivals_.insert(later, Arrival{at, std::move(bytes)});
}

void ScriptedPlatform::CountCall() {
  if (++calls_ > call_limit_) throw ScriptExhausted{};
}

void ScriptedPlatform::Present(const Frame& frame) {
  CountCall();
  transcript_ += frame.plain_text;
}

void ScriptedPlatform::Bell() {
  ++bells_;
}

InputRead ScriptedPlatform::ReadAvailable() {
  CountCall();
  InputRead input;
  while (!arrivals_.empty() && arrivals_.front().at <= now_) {
    input.bytes += arrivals_.front().bytes;
    arrivals_.pop_front();
  }
  input.ended = InputEnded();
  return input;
}

void ScriptedPlatform::WaitForInput(std::optional<TimePoint> deadline) {
  CountCall();
  TimePoint wake = deadline.value_or(TimePoint::max());
  if (!arrivals_.empty()) wake = std::min(wake, arrivals_.front().at);
  if (wake == TimePoint::max()) {
    // Nothing will ever arrive: a real program would sleep forever.
    if (!InputEnded()) throw ScriptExhausted{};
    return;
  }
  now_ = std::max(now_, wake);
}

TimePoint ScriptedPlatform::Now() {
  return now_;
}

void ScriptedPlatform::SleepUntil(TimePoint deadline) {
  CountCall();
  sleep_deadlines_.push_back(deadline - start_);
  now_ = std::max(now_, deadline);
  if (!lateness_.empty()) {
    now_ += lateness_.front();
    lateness_.pop_front();
  }
}

TimeOfDay ScriptedPlatform::LocalTimeOfDay() {
  return time_of_day_;
}

std::vector<std::string> ScreenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenModel::Rows; ++row) rows.push_back(screen.RowText(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

ScriptedConsole::ScriptedConsole() {
  console.SetObserver([this](const ConsoleEvent& event) { log.push_back(event); });
}

}  // namespace grolk::testing
