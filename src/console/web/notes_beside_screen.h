// The notes beside the page's screen: refusals and the replay link.
#pragma once

#include <string_view>

namespace grolk {

// Shows one refusal of a page parameter beside the screen.
void ShowComplaint(std::string_view complaint);

// Offers beside the screen a link to the poem of this reading speed and
// seed (seconds since midnight).
void ShowReplay(float reading_speed, float seed);

}  // namespace grolk
