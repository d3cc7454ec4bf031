// The recital: the opening line, then poem lines in stanzas until ESC.
#pragma once

#include <string_view>

#include "console/console.h"
#include "pacing/delays.h"
#include "recital/stanza_counter.h"

namespace grolk {

constexpr std::string_view OpeningLine = "Ahem... *clears throat*";

// Types the opening line (stopped by the space bar), then poem lines in
// stanzas until ESC stops one; returns with the cursor on an empty line.
void RunRecital(Console& console, DelayCount char_delay, DelayCount line_pause);

}  // namespace grolk
