// TypeOut: a text typed a character at a time, stoppable by a key.
#include "recital/type_out.h"

namespace grolk {

[[gnu::hot]] TypeOutcome TypeOut(Console& console, std::string_view text, std::string_view stop_key,
                    DelayCount char_delay) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    console.WriteText(text.substr(i, 1));
    // Any other key is dropped: at most one key is taken per character.
    if (console.PollKey() == stop_key) return TypeOutcome::Stopped;
    SpendDelay(console, char_delay);
  }
  return TypeOutcome::Completed;
}

}  // namespace grolk
