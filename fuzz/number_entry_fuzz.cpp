// The number entry on a scripted console, fed any keyboard bytes at any
// moments: it never crashes or loops without reading, ends only as the
// program may (status 0 once the keyboard has ended, or after the break
// sequence), returns only finite numbers, and the screen it leaves is the one
// its plain-text output draws: the model never goes out of step with what
// was sent.
//
// Input script: a header byte per burst of typing, then the burst's bytes.
// The header's low four bits give the length less one, bits 4–6 the pause
// since the previous burst.

#include <cmath>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fuzz_support.h"
#include "scripted_platform.h"

namespace grolk::fuzzing {
namespace {

void CheckScreen(const ScreenModel& screen) {
  const ScreenPosition cursor = screen.cursor();
  Require(cursor.row >= 1 && cursor.row <= ScreenModel::TextRows, "the cursor stays in rows 1-24");
  Require(cursor.column >= 1 && cursor.column <= ScreenModel::Columns, "the cursor stays in columns 1-80");
  Require(screen.RowText(ScreenModel::Rows).empty(), "row 25 stays blank");
}

// Draws the console's plain-text output on a fresh screen: "\b \b" erases
// one cell, "\n" ends a line, anything else is written.
ScreenModel DrawTranscript(std::string_view transcript) {
  constexpr std::string_view erase = "\b \b";
  ScreenModel screen;
  while (!transcript.empty()) {
    if (transcript.starts_with(erase)) {
      screen.EraseBack();
      transcript.remove_prefix(erase.size());
    } else {
      if (transcript.front() == '\n') {
        screen.LineEnd();
      } else {
        screen.Write(transcript.substr(0, 1));
      }
      transcript.remove_prefix(1);
    }
  }
  return screen;
}

bool SameScreen(const ScreenModel& left, const ScreenModel& right) {
  if (left.cursor() != right.cursor()) return false;
  for (int row = 1; row <= ScreenModel::Rows; ++row) {
    if (left.RowText(row) != right.RowText(row)) return false;
  }
  return true;
}

void TypeScript(ScriptReader script, testing::ScriptedPlatform& platform) {
  Duration after{};
  while (!script.AtEnd()) {
    const std::uint8_t header = script.TakeByte();
    after += PauseFor(static_cast<std::uint8_t>(header >> 4), KeyDecoder::EscapeWindow);
    platform.TypeAfter(after, std::string(script.TakeBytes((header & 0x0Fu) + 1u)));
  }
  platform.EndInputAfterScript();
}

// Reads numbers until the program ends, as the reading-speed prompt would.
[[noreturn]] void ReadNumbersForever(Console& console) {
  for (;;) Require(std::isfinite(console.ReadNumber()), "the entry returns only finite numbers");
}

void RunScript(ScriptReader script, std::size_t script_size) {
  testing::ScriptedConsole scripted(OutputKind::PlainText);
  TypeScript(script, scripted.platform);
  // Every call should read a key or write for one; far more calls than
  // bytes means the console loops without taking input.
  scripted.platform.SetCallLimit(1000 + 100 * static_cast<long>(script_size));
  scripted.on_event = [&scripted](const ConsoleEvent&) { CheckScreen(scripted.screen()); };
  try {
    const int status = testing::RunUntilExit(scripted.console, ReadNumbersForever);
    Require(status == 0, "the program ends with status 0");
  } catch (const testing::ScriptExhausted&) {
    Require(false, "the number entry keeps taking input");
  }
  CheckScreen(scripted.screen());
  Require(SameScreen(DrawTranscript(scripted.platform.plain_text()), scripted.screen()),
          "the screen model is in step with the output");
}

}  // namespace
}  // namespace grolk::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  grolk::fuzzing::RunScript(grolk::fuzzing::ScriptReader(data, size), size);
  return 0;
}
