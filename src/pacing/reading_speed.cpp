// The reading-speed prompt and the range of speeds it accepts.
#include "pacing/reading_speed.h"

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

}  // namespace grolk
