// The console: every screen, keyboard, clock and random service.
#include "console/console.h"

#include <algorithm>
#include <utility>

#include "console/number_conversion.h"
#include "console/time_of_day.h"

namespace grolk {

namespace {

constexpr char Escape = '\x1b';
constexpr char CtrlC = '\x03';

bool IsEnter(const KeyText& key) {
  return key == "\r" || key == "\n";
}

bool IsBackspace(const KeyText& key) {
  return key == "\b" || key == "\x7f";
}

bool IsExtended(const KeyText& key) {
  return key.size() == 2 && key[0] == '\0';
}

// A key that can stand in a number entry: printable ASCII or a character
// beyond ASCII (which the entry keeps but the screen shows as "?").
bool IsEntryCharacter(const KeyText& key) {
  if (key.empty() || IsExtended(key)) return false;
  const auto first = static_cast<unsigned char>(key[0]);
  return first >= 0x80 || (key.size() == 1 && first >= ' ' && first != 0x7f);
}

std::string EchoOf(const KeyText& key) {
  return static_cast<unsigned char>(key[0]) < 0x80 ? key : "?";
}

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

Console::Console(Platform& platform) : platform_(platform) {}

void Console::ClearScreen() {
  screen_.Clear();
  Present("");
  Report({ConsoleEvent::Kind::Clear, "", {}});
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
  TakeIn(Intake::AllThatWaits);
  if (keys_.empty()) WaitOutEscapeWindow();
  return TakeWaitingKey();
}

KeyText Console::WaitKey() {
  for (;;) {
    TakeIn(Intake::UntilAKeyWaits);
    KeyText key = TakeWaitingKey();
    if (!key.empty()) return key;
    if (input_ended_) throw ProgramExit{0};
    platform_.WaitForInput(decoder_.Deadline());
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

void Console::SpendTime(Duration duration) {
  platform_.SleepUntil(delay_schedule_.NextDeadline(platform_.Now(), duration));
  Report({ConsoleEvent::Kind::Delay, "", duration});
}

void Console::ExitProgram() {
  throw ProgramExit{0};
}

// Writes text and, if asked, a line end; both reach the terminal together,
// in one write.
void Console::Write(std::string_view text, LineEnding ending) {
  screen_.Write(text);
  std::string plain(text);
  if (ending == LineEnding::End) {
    screen_.LineEnd();
    plain += '\n';
  }
  if (plain.empty()) return;
  Present(plain);
  if (!text.empty()) Report({ConsoleEvent::Kind::Write, std::string(text), {}});
  if (ending == LineEnding::End) Report({ConsoleEvent::Kind::LineEnd, "", {}});
}

// Reads keys with echo until Enter and returns the entry's text.
std::string Console::ReadEntry() {
  SetCursorVisible(true);
  std::vector<KeyText> entry;
  for (;;) {
    const KeyText key = WaitKey();
    if (IsEnter(key)) break;
    if (key.size() == 1 && key[0] == CtrlC) RunBreakSequence();
    if (IsBackspace(key)) {
      if (!entry.empty()) {
        entry.pop_back();
        screen_.EraseBack();
        Present("\b \b");
      }
    } else if (key.size() == 1 && key[0] == Escape) {
      EraseEntry(entry);
    } else if (IsEntryCharacter(key)) {
      if (entry.size() >= MaxEntryLength) {
        platform_.Bell();
      } else {
        entry.push_back(key);
        WriteText(EchoOf(key));
      }
    }
  }
  SetCursorVisible(false);
  std::string text;
  for (const auto& key : entry) text += key;
  return text;
}

// Removes the whole entry from the screen, leaving the cursor where it began.
void Console::EraseEntry(std::vector<KeyText>& entry) {
  if (entry.empty()) return;
  std::string plain;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    screen_.EraseBack();
    plain += "\b \b";
  }
  entry.clear();
  Present(plain);
}

// Ctrl+C in the number entry: "*Break*", a last key, and the end.
void Console::RunBreakSequence() {
  WriteText("*Break*");
  WriteLine("");
  WriteText("Hit any key to return to system");
  SetCursorVisible(false);
  SpendTime(BreakPause);
  DiscardWaitingKeys();
  WaitKey();
  WriteLine("");
  ExitProgram();
}

// Moves keyboard bytes into the key queue: the unread bytes of the last
// read first, then fresh reads, until a key waits or, for AllThatWaits,
// until the keyboard has nothing more (at most MaxBytesPerIntake bytes).
void Console::TakeIn(Intake intake) {
  std::size_t bytes_read = 0;
  for (;;) {
    DecodeUnreadBytes(intake);
    if (intake == Intake::UntilAKeyWaits && !keys_.empty()) return;
    if (input_ended_ || bytes_read >= MaxBytesPerIntake) break;
    InputRead input = platform_.ReadAvailable();
    input_ended_ = input_ended_ || input.ended;
    if (input.bytes.empty()) break;
    bytes_read += input.bytes.size();
    unread_ = std::move(input.bytes);
    unread_next_ = 0;
    unread_at_ = platform_.Now();
  }
  ExpireEscapeWindow();
}

// Decodes the unread bytes one at a time, each at the moment it was read,
// stopping for UntilAKeyWaits as soon as a key waits.
void Console::DecodeUnreadBytes(Intake intake) {
  std::vector<KeyText> decoded;
  while (unread_next_ < unread_.size()) {
    if (intake == Intake::UntilAKeyWaits && !keys_.empty()) return;
    decoder_.Feed(std::string_view(unread_).substr(unread_next_, 1), unread_at_, decoded);
    ++unread_next_;
    for (auto& key : decoded) Enqueue(std::move(key));
    decoded.clear();
  }
  unread_.clear();
  unread_next_ = 0;
}

// Turns bytes whose window has passed into keys; once the keyboard has
// ended no byte can follow, so a pending ESC is complete at once.
void Console::ExpireEscapeWindow() {
  if (!decoder_.Deadline()) return;
  std::vector<KeyText> decoded;
  decoder_.Expire(input_ended_ ? TimePoint::max() : platform_.Now(), decoded);
  for (auto& key : decoded) Enqueue(std::move(key));
}

void Console::Enqueue(KeyText key) {
  keys_.push_back(std::move(key));
  if (keys_.size() > MaxWaitingKeys) keys_.pop_front();
}

// Removes and returns the oldest waiting key, or "" when none waits.
KeyText Console::TakeWaitingKey() {
  KeyText key;
  if (!keys_.empty()) {
    key = std::move(keys_.front());
    keys_.pop_front();
  }
  Report({ConsoleEvent::Kind::Poll, key, {}});
  return key;
}

// A lone ESC read last may be the start of a longer key: give the rest its
// short window, so that the ESC key is reported without delay once the
// window has passed. Waits one window at most, however long a key grows.
void Console::WaitOutEscapeWindow() {
  // Nearly every poll finds nothing pending: it then reads no clock.
  if (!keys_.empty() || !decoder_.Deadline()) return;
  const TimePoint limit = platform_.Now() + KeyDecoder::EscapeWindow;
  while (keys_.empty()) {
    const auto deadline = decoder_.Deadline();
    if (!deadline || platform_.Now() >= limit) return;
    platform_.WaitForInput(std::min(*deadline, limit));
    TakeIn(Intake::AllThatWaits);
  }
}

void Console::DiscardWaitingKeys() {
  TakeIn(Intake::AllThatWaits);
  decoder_.Reset();
  keys_.clear();
}
void Console::SetCursorVisible(bool visible) {
  if (screen_.cursor_visible() == visible) return;
  screen_.SetCursorVisible(visible);
  Present("");
}

void Console::Present(std::string_view plain_text) {
  platform_.Present(Frame{screen_, plain_text});
}

void Console::Report(ConsoleEvent event) {
  if (observer_) observer_(event);
}

}  // namespace grolk
