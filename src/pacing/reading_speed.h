// The reading-speed prompt and the range of speeds it accepts.
#pragma once

#include "console/console.h"

namespace grolk {

constexpr float MinReadingSpeed = 1.0F;
constexpr float MaxReadingSpeed = 600.0F;

// True when `value` is a reading speed: one that lies in 1..600.
bool IsReadingSpeed(float value);

// Asks for a reading speed until the number typed lies in 1..600.
float AskReadingSpeed(Console& console);

}  // namespace grolk
