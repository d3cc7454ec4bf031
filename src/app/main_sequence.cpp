#include "app/main_sequence.h"

#include "pacing/reading_speed.h"
#include "recital/recital.h"

namespace grolk {

namespace {

void ShowBanner(Console& console) {
  console.WriteLine("GROLK POETRY GENERATOR FOR PC-DOS/MS-DOS");
  console.WriteLine("(Written by the Grolk developers, December 2026)");
  console.WriteLine("");
  console.WriteLine("Select a number between 1 and 600 to regulate reading speed");
  // No line end: the "? " prompt follows on the hint line.
  console.WriteText("(1 for PC/XT, around 35 for a 486 and up to 600 for a Pentium II CPU)");
}

void ShowWarning(Console& console) {
  console.WriteLine("(Note: Reading Grolk poetry is known to cause insanity!)");
  console.WriteLine("(Press ESC to stop the torture!)");
  console.WriteLine("");
}

void ShowFarewell(Console& console) {
  console.WriteLine("");
  console.WriteLine("I hope you survived the Grolk Poetry!");
  console.WriteLine("");
  console.WriteLine("Select (R) to Restart or any other key to end...");
}

bool IsRestartKey(const KeyText& key) {
  return key == "R" || key == "r";
}

// One pass from the banner to the farewell; true when the user restarts.
bool RunPass(Console& console) {
  console.ClearScreen();
  ShowBanner(console);
  const float reading_speed = AskReadingSpeed(console);
  const DelayCount char_delay = CharDelay(reading_speed);
  const DelayCount line_pause = LinePause(char_delay);
  console.ClearScreen();
  ShowWarning(console);
  SpendDelay(console, char_delay);
  console.SeedRandom(console.SecondsSinceMidnight());
  RunRecital(console, char_delay, line_pause);
  ShowFarewell(console);
  return IsRestartKey(console.WaitKey());
}

}  // namespace

void RunProgram(Console& console) {
  while (RunPass(console)) {
  }
  console.ExitProgram();
}

}  // namespace grolk
