// The reading-speed prompt, the pacing counts and the delay that spends them.
#include "pacing/reading_speed.h"

#include <cmath>

namespace grolk {

bool IsReadingSpeed(float value) {
  return value >= MinReadingSpeed && value <= MaxReadingSpeed;
}

float AskReadingSpeed(Console& console) {
  for (;;) {
    const float speed = console.ReadNumber();
    if (IsReadingSpeed(speed)) return speed;
    // No line end: the next "? " follows the message on the same line.
    console.WriteText("Out of range. Try again...");
  }
}

DelayCount CharDelay(float reading_speed) {
  // The product is taken in double precision from the single-precision
  // speed, so 1.3 (held as 1.29999995...) gives 389, not 390.
  return static_cast<DelayCount>(std::floor(static_cast<double>(reading_speed) * 300.0));
}

DelayCount LinePause(DelayCount char_delay) {
  return char_delay / 4;
}

void SpendDelay(Console& console, DelayCount units) {
  if (units < 1) return;
  console.SpendTime(units * DelayUnit);
}

}  // namespace grolk
