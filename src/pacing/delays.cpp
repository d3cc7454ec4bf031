// The reading speed's pacing counts and delays: the delay unit, the delays
// after a character and a line, and SpendDelay, which waits them out.
#include "pacing/delays.h"

#include <cmath>

namespace grolk {

DelayCount CharDelay(float reading_speed) {
  // The product is taken in double precision from the single-precision
  // speed, so 1.3 (held as 1.29999995...) gives 389, not 390.
  return static_cast<DelayCount>(std::floor(static_cast<double>(reading_speed) * 300.0));
}

DelayCount LinePause(DelayCount char_delay) {
  return char_delay / 4;
}

}  // namespace grolk
