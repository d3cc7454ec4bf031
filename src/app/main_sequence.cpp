// The main sequence: banner and prompt, warning, recital, farewell, again.
#include "app/main_sequence.h"

#include <utility>

#include "console/time_of_day.h"
#include "pacing/delays.h"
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

// The banner and the prompt on a cleared screen; returns the speed typed.
float AskOnFirstScreen(Console& console) {
  console.ClearScreen();
  ShowBanner(console);
  return AskReadingSpeed(console);
}

// The seed: the time of day, or the one the command line gave instead.
float SeedTime(Console& console, const ProgramOptions& options) {
  return options.seed_time ? SecondsSinceMidnight(*options.seed_time)
                           : console.SecondsSinceMidnight();
}

// One pass from the warning to the farewell at the given reading speed,
// telling `on_farewell` (if set) the speed and seed; true when the user
// restarts.
bool RunPass(Console& console, float reading_speed, const ProgramOptions& options,
             const FarewellObserver& on_farewell) {
  const DelayCount char_delay = CharDelay(reading_speed);
  const DelayCount line_pause = LinePause(char_delay);
  console.ClearScreen();
  ShowWarning(console);
  SpendDelay(console, char_delay);
  const float seed = SeedTime(console, options);
  console.SeedRandom(seed);
  RunRecital(console, char_delay, line_pause);
  ShowFarewell(console);
  if (on_farewell) on_farewell(reading_speed, seed);
  return IsRestartKey(console.WaitKey());
}

}  // namespace

void RunProgram(Console& console, const ProgramOptions& options,
                const FarewellObserver& on_first_farewell) {
  float reading_speed =
      options.reading_speed ? *options.reading_speed : AskOnFirstScreen(console);
  // Only the first pass's farewell is told.
  FarewellObserver on_farewell = on_first_farewell;
  while (RunPass(console, reading_speed, options, std::exchange(on_farewell, {}))) {
    reading_speed = AskOnFirstScreen(console);
  }
  console.ExitProgram();
}

}  // namespace grolk
