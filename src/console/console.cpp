// The console: every screen, keyboard, clock and random service.
#include "console/console.h"

#include <algorithm>
#include <utility>

#include "console/number_conversion.h"
#include "console/time_of_day.h"

namespace grolk {

namespace {

std::string_view MessageFor(NumberError error) {
  switch (error) {
    case NumberError::Overflow:
      return "Overflow";
    case NumberError::TypeMismatch:
      return "Type mismatch";
    case NumberError::None:
    case NumberError::RedoFromStart:
      break;
  }
  return "";
}

}  // namespace

Console::Console(Platform& platform, ConsoleObserver* observer)
    : platform_(platform),
      observer_(observer),
      output_kind_(platform.output_kind()),
      renderer_(output_kind_ == OutputKind::Screen ? platform.Size() : TerminalSize{}),
      delay_schedule_(platform.LongestCatchUp()) {
  if (observer_ != nullptr) observer_->Attach(screen_, random_);
  SetUpKeyboardProtocol();
}

void Console::ClearScreen() {
  screen_.Clear();
  Show("");
  Report(ConsoleEvent::Kind::Clear);
}

void Console::WriteText(std::string_view text) {
  Write(text, LineEnding::None);
}

void Console::WriteLine(std::string_view text) {
  Write(text, LineEnding::End);
}

float Console::ReadNumber() {
  for (;;) {
    WriteText("? ");
    const std::string entry = ReadEntry();
    WriteLine("");
    const NumberConversion result = ConvertNumber(entry);
    if (result.error == NumberError::None) return result.value;
    WriteLine("");
    if (const auto message = MessageFor(result.error); !message.empty()) WriteLine(message);
    WriteLine("Redo from start");
  }
}

KeyText Console::PollKey() {
  TakeIn(KeyIntake::Extent::AllBytes);
  WaitOutEscapeWindow();
  return TakeWaitingKey();
}

KeyText Console::WaitKey() {
  for (;;) {
    TakeIn(KeyIntake::Extent::UntilAKeyWaits);
    if (keys_.any_key_waiting()) return TakeWaitingKey();
    if (input_ended_) throw ProgramExit{0};
    ActOn(platform_.Wait(keys_.Deadline()));
  }
}

float Console::SecondsSinceMidnight() {
  return grolk::SecondsSinceMidnight(platform_.LocalTimeOfDay());
}

void Console::SeedRandom(float seed) {
  random_.SeedRandom(seed);
}

float Console::RandomUnit() {
  return random_.RandomUnit();
}

void Console::WaitFor(Duration duration) {
  const TimePoint deadline = delay_schedule_.NextDeadline(platform_.Now(), duration);
  for (;;) {
    Wake wake = platform_.Wait(deadline);
    const TimePoint arrived_at = wake.arrived_at;
    const Wake::Cause cause = ActOn(std::move(wake));
    if (cause == Wake::Cause::Deadline) {
      keyboard_read_to_deadline_ = true;
      break;
    }
    // Keys that arrive during a wait are decoded as they come, so that the
    // queue stays bounded however many arrive; they act at the next poll.
    if (cause == Wake::Cause::Keys) {
      keys_.Decode(KeyIntake::Extent::AllBytes);
      if (arrived_at >= deadline) break;
    }
  }
  Report(ConsoleEvent::Kind::Delay, "", duration);
}

void Console::ExitProgram() {
  throw ProgramExit{0};
}

// Writes text and, if asked, a line end; both reach the output together,
// in one write.
void Console::Write(std::string_view text, LineEnding ending) {
  const bool line_end = ending == LineEnding::End;
  if (text.empty() && !line_end) return;
  screen_.Write(text);
  if (line_end) screen_.LineEnd();
  // Only a line end builds a string: a character is shown without a copy.
  if (line_end) {
    Show(std::string(text) + '\n');
  } else {
    Show(text);
  }
  if (!text.empty()) Report(ConsoleEvent::Kind::Write, text);
  if (line_end) Report(ConsoleEvent::Kind::LineEnd);
}

// Reads keys with echo until Enter and returns the entry's text.
std::string Console::ReadEntry() {
  SetCursorVisible(true);
  EntryEditor editor;
  for (;;) {
    const EntryEdit edit = editor.Apply(WaitKey());
    if (edit.kind == EntryEdit::Kind::Enter) break;
    if (edit.kind == EntryEdit::Kind::Break) RunBreakSequence();
    ShowEdit(edit);
  }
  SetCursorVisible(false);
  return editor.Text();
}

// Shows one edit of the entry line.
void Console::ShowEdit(const EntryEdit& edit) {
  switch (edit.kind) {
    case EntryEdit::Kind::Echo:
      WriteText(edit.echo);
      return;
    case EntryEdit::Kind::Erase: {
      std::string plain;
      for (std::size_t i = 0; i < edit.erased; ++i) {
        screen_.EraseBack();
        plain += "\b \b";
      }
      Show(plain);
      return;
    }
    case EntryEdit::Kind::Bell:
      platform_.Bell();
      return;
    case EntryEdit::Kind::Ignore:
    case EntryEdit::Kind::Enter:
    case EntryEdit::Kind::Break:
      return;
  }
}

// Ctrl+C in the number entry: "*Break*", a last key, and the end.
void Console::RunBreakSequence() {
  WriteText("*Break*");
  WriteLine("");
  WriteText("Hit any key to return to system");
  SetCursorVisible(false);
  WaitFor(BreakSettleTime);
  DiscardWaitingKeys();
  WaitKey();
  WriteLine("");
  ExitProgram();
}

// Takes the keyboard's bytes into the key queue: the bytes kept undecoded
// first, then whatever the keyboard has waiting, until a key waits or, for
// AllBytes, until the keyboard has nothing more (at most MaxBytesPerIntake
// bytes). Right after a wait that watched the keyboard to its deadline it
// asks the keyboard nothing: that wait read every byte that came, and one
// that comes after it is read by the next wait the moment it arrives, to
// act at the look after that, one character later at most.
void Console::TakeIn(KeyIntake::Extent extent) {
  const bool read_already = std::exchange(keyboard_read_to_deadline_, false);
  std::size_t bytes_read = 0;
  for (;;) {
    keys_.Decode(extent);
    if (extent == KeyIntake::Extent::UntilAKeyWaits && keys_.any_key_waiting()) return;
    if (read_already || input_ended_ || bytes_read >= MaxBytesPerIntake) break;
    Wake wake = platform_.Wait(AlreadyPast);
    bytes_read += wake.bytes.size();
    if (ActOn(std::move(wake)) == Wake::Cause::Deadline) break;
  }
  ExpireEscapeWindow();
}

// Acts on what ended a wait: keeps the bytes that arrived, notes the
// keyboard's end, draws the screen again after a resize or a resume.
Wake::Cause Console::ActOn(Wake wake) {
  switch (wake.cause) {
    case Wake::Cause::Keys:
      keys_.Arrive(std::move(wake.bytes), wake.arrived_at);
      break;
    case Wake::Cause::InputEnded:
      input_ended_ = true;
      break;
    case Wake::Cause::ResumedAfterHandBack:
      keyboard_protocol_pushed_ = false;
      if (keyboard_protocol_support_ == KeyboardProtocolSupport::Supported) PushKeyboardProtocol();
      UpdateHandBack();
      Redraw();
      break;
    case Wake::Cause::Resized:
    case Wake::Cause::Resumed:
      Redraw();
      break;
    case Wake::Cause::Deadline:
      break;
  }
  return wake.cause;
}

// Completes pending bytes whose window has passed; once the keyboard has
// ended no byte can follow, so a pending ESC is complete at once.
void Console::ExpireEscapeWindow() {
  if (!keys_.Deadline()) return;
  if (input_ended_) {
    keys_.ExpireAll();
  } else {
    keys_.Expire(platform_.Now());
  }
}

// Removes and returns the oldest waiting key, or "" when none waits.
KeyText Console::TakeWaitingKey() {
  KeyText key = keys_.Take();
  Report(ConsoleEvent::Kind::Poll, key);
  return key;
}

// A lone ESC taken in last may be the start of a longer key: give the rest
// its short window, so that the ESC key is reported without delay once the
// window has passed. Waits one window at most, however long a key grows.
void Console::WaitOutEscapeWindow() {
  // Nearly every poll finds nothing pending: it then reads no clock.
  if (keys_.any_key_waiting() || !keys_.Deadline()) return;
  const TimePoint limit = platform_.Now() + KeyDecoder::EscapeWindow;
  while (!keys_.any_key_waiting()) {
    const auto deadline = keys_.Deadline();
    if (!deadline || platform_.Now() >= limit) return;
    ActOn(platform_.Wait(std::min(*deadline, limit)));
    TakeIn(KeyIntake::Extent::AllBytes);
  }
}

void Console::DiscardWaitingKeys() {
  TakeIn(KeyIntake::Extent::AllBytes);
  keys_.Discard();
}

// On a keyboard that answers queries, sends the keyboard protocol's query
// and reads the answers through the one wait; the keys typed meanwhile are
// kept, in order. Pushes the protocol's flags where the terminal speaks it.
void Console::SetUpKeyboardProtocol() {
  if (platform_.keyboard_kind() != KeyboardKind::AnsweringTerminal || output_kind_ != OutputKind::Screen) {
    return;
  }
  platform_.Write(KeyboardProtocolQuery);
  KeyboardProtocolDetector detector(platform_.Now());
  while (detector.support() == KeyboardProtocolSupport::Undecided) {
    Wake wake = platform_.Wait(detector.Deadline());
    if (wake.cause == Wake::Cause::Keys) {
      detector.Feed(wake.bytes, wake.arrived_at);
    } else if (wake.cause == Wake::Cause::Deadline) {
      detector.Expire(detector.Deadline());
    } else {
      ActOn(std::move(wake));
    }
    for (ArrivedBytes& keys : detector.TakeKeys()) keys_.Arrive(std::move(keys.bytes), keys.arrived_at);
  }
  keyboard_protocol_support_ = detector.support();
  if (keyboard_protocol_support_ == KeyboardProtocolSupport::Supported) {
    PushKeyboardProtocol();
    UpdateHandBack();
  }
}

void Console::PushKeyboardProtocol() {
  platform_.Write(KeyboardProtocolPush);
  keyboard_protocol_pushed_ = true;
}

// Hands the platform the bytes that hand the terminal back now: the
// renderer's for the screen, then the keyboard protocol's pop while its
// flags are pushed.
void Console::UpdateHandBack() {
  hand_back_revision_ = renderer_.hand_back_revision();
  const std::string_view keyboard = keyboard_protocol_pushed_ ? KeyboardProtocolPop : std::string_view();
  const std::string whole = renderer_.HandBack() + std::string(keyboard);
  platform_.SetHandBack({.whole = whole, .keyboard = keyboard});
}

void Console::SetCursorVisible(bool visible) {
  if (screen_.cursor_visible() == visible) return;
  screen_.SetCursorVisible(visible);
  Show("");
}

// Shows the model after an operation: the screen's changes, or the
// operation's plain text ("" for a clear, "\n" for a line end).
void Console::Show(std::string_view plain_text) {
  if (output_kind_ == OutputKind::PlainText) {
    if (!plain_text.empty()) platform_.Write(plain_text);
    return;
  }
  Draw();
}

// Sends the renderer's bytes for the model, and the bytes that hand the
// screen back whenever they change.
void Console::Draw() {
  const std::string bytes = renderer_.Render(screen_);
  drawn_ = true;
  if (hand_back_revision_ != renderer_.hand_back_revision()) UpdateHandBack();
  if (!bytes.empty()) platform_.Write(bytes);
}

// Draws the whole screen again at the terminal's size now.
void Console::Redraw() {
  if (output_kind_ != OutputKind::Screen || !drawn_) return;
  renderer_.Invalidate(platform_.Size());
  Draw();
}

// Tells the observer, if there is one; without one nothing is built.
void Console::Report(ConsoleEvent::Kind kind, std::string_view text, Duration duration) {
  if (observer_ != nullptr) observer_->Observe({kind, std::string(text), duration});
}

}  // namespace grolk
