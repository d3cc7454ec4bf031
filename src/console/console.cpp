#include "console/console.h"

#include <utility>

#include "console/number_conversion.h"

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
  ReadWaitingBytes();
  if (keys_.empty()) WaitOutEscapeWindow();
  KeyText key;
  if (!keys_.empty()) {
    key = std::move(keys_.front());
    keys_.pop_front();
  }
  Report({ConsoleEvent::Kind::Poll, key, {}});
  return key;
}

KeyText Console::WaitKey() {
  for (;;) {
    KeyText key = PollKey();
    if (!key.empty()) return key;
    if (input_ended_) throw ProgramExit{0};
    platform_.WaitForInput(std::nullopt);
  }
}

float Console::SecondsSinceMidnight() {
  const TimeOfDay time = platform_.LocalTimeOfDay();
  const int hundredths =
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
  // Whole hundredths of a day fit a float exactly; one division rounds once.
  return static_cast<float>(hundredths) / 100.0F;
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

// Moves every byte the keyboard has waiting into the key queue.
void Console::ReadWaitingBytes() {
  InputRead input = platform_.ReadAvailable();
  const TimePoint now = platform_.Now();
  std::vector<KeyText> decoded;
  if (!input.bytes.empty()) decoder_.Feed(input.bytes, now, decoded);
  if (input.ended) {
    // No byte can follow any more, so a pending ESC is complete now.
    input_ended_ = true;
    decoder_.Expire(TimePoint::max(), decoded);
  } else {
    decoder_.Expire(now, decoded);
  }
  for (auto& key : decoded) keys_.push_back(std::move(key));
}

// A lone ESC read last may be the start of a sequence: give the rest of the
// sequence its short window, so that the ESC key is reported without delay
// once the window has passed.
void Console::WaitOutEscapeWindow() {
  while (keys_.empty()) {
    const auto deadline = decoder_.Deadline();
    if (!deadline) return;
    platform_.WaitForInput(deadline);
    ReadWaitingBytes();
  }
}

void Console::DiscardWaitingKeys() {
  ReadWaitingBytes();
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
