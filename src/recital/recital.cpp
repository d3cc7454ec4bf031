// The recital: the opening line, then poem lines in stanzas until ESC.
#include "recital/recital.h"

#include "poem/sentence_composer.h"
#include "recital/type_out.h"
#include "recital/stanza_counter.h"

namespace grolk {

namespace {

constexpr std::string_view SpaceBar = " ";
constexpr std::string_view Escape = "\x1b";

}  // namespace

void RunRecital(Console& console, DelayCount char_delay, DelayCount line_pause) {
  StanzaCounter stanzas(console);
  if (TypeOut(console, OpeningLine, SpaceBar, char_delay) == TypeOutcome::Stopped) {
    console.WriteLine("");
    return;
  }
  console.WriteLine("");
  console.WriteLine("");
  for (;;) {
    const std::string line = ComposeLine(console);
    if (TypeOut(console, line, Escape, char_delay) == TypeOutcome::Stopped) {
      console.WriteLine("");
      return;
    }
    console.WriteLine("");
    // A blank line closes each stanza.
    if (stanzas.CountLine()) console.WriteLine("");
    SpendDelay(console, line_pause);
  }
}

}  // namespace grolk
