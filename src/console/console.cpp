// The console: every screen, keyboard, clock and random service.
#include "console/console.h"

#include "console/time_of_day.h"

namespace grolk {

Console::Console(Platform& platform, ConsoleObserver* observer, ConsoleTimings timings)
    : platform_(platform),
      observer_(observer),
      delay_schedule_(platform.LongestCatchUp()),
      screen_(platform),
      keyboard_(platform, *this, timings.answer_timeout),
      number_entry_(timings.break_settle_time) {
  // The observer is optional. When there is one, it is handed the screen model and the random
  // source once, here.
  if (observer_ != nullptr) observer_->Attach(screen_.model(), random_);
}

void Console::ClearScreen() {
  screen_.Clear();
  Report(ConsoleEvent::Kind::Clear);
}

void Console::WriteLine(std::string_view text) {
  screen_.Write(text, ConsoleScreen::LineEnding::End);
  // An empty line reports LineEnd alone; "abc" reports Write, then LineEnd.
  if (!text.empty()) Report(ConsoleEvent::Kind::Write, text);
  Report(ConsoleEvent::Kind::LineEnd);
}

float Console::ReadNumber() {
  return number_entry_.ReadNumber(*this);
}

KeyText Console::WaitKey() {
  KeyText key = keyboard_.WaitForKey();
  Report(ConsoleEvent::Kind::Poll, key);
  return key;
}

float Console::SecondsSinceMidnight() {
  // The qualifier is needed: unqualified, the name would find this member, which takes no
  // argument.
  return grolk::SecondsSinceMidnight(platform_.LocalTimeOfDay());
}

void Console::SeedRandom(float seed) {
  random_.SeedRandom(seed);
}

float Console::RandomUnit() {
  return random_.RandomUnit();
}

// Leaves by exception, so RunProgram, which is [[noreturn]], relies on this call not returning. A
// handler in between that swallowed ProgramExit would break that.
void Console::ExitProgram() {
  throw ProgramExit{0};
}

void Console::RedrawScreen() {
  screen_.Redraw();
}

void Console::KeyboardHandBackChanged(std::string_view bytes) {
  screen_.SetKeyboardHandBack(bytes);
}

void Console::EraseBack(std::size_t count) {
  screen_.EraseBack(count);
}

void Console::SetCursorVisible(bool visible) {
  screen_.SetCursorVisible(visible);
}

void Console::Bell() {
  platform_.Bell();
}

// The discard comes after the wait, so that keys typed during it are dropped too.
void Console::DiscardKeysAfter(Duration duration) {
  WaitFor(duration);
  keyboard_.DiscardWaitingKeys();
}

// Dereferences observer_ unchecked, so call it only with an observer set. The event owns a copy of
// the text.
[[gnu::cold]] void Console::Tell(ConsoleEvent::Kind kind, std::string_view text, Duration duration) {
  observer_->Observe({kind, std::string(text), duration});
}

}  // namespace grolk
