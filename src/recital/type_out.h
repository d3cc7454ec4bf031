// TypeOut: a text typed a character at a time, stoppable by a key.
#pragma once

#include <string_view>

#include "console/console.h"
#include "pacing/delays.h"

namespace grolk {

enum class TypeOutcome { Completed, Stopped };

// Types text one character at a time, polling one key and waiting
// char_delay units after each; returns Stopped at once when the key polled
// is stop_key. Writes no line end.
TypeOutcome TypeOut(Console& console, std::string_view text, std::string_view stop_key,
                    DelayCount char_delay);

}  // namespace grolk
