#include "recital/recital.h"

#include "poem/sentence_composer.h"
#include "recital/paced_printer.h"

namespace grolk {

namespace {

constexpr std::string_view SpaceBar = " ";
constexpr std::string_view Escape = "\x1b";

int DrawStanzaLength(Console& console) {
  return RandomChoice(console, MaxStanzaLength);
}

}  // namespace

void RunRecital(Console& console, DelayCount char_delay, DelayCount line_pause) {
  int lines_in_stanza = 0;
  int stanza_length = DrawStanzaLength(console);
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
    if (++lines_in_stanza >= stanza_length) {
      console.WriteLine("");
      lines_in_stanza = 0;
      stanza_length = DrawStanzaLength(console);
    }
    SpendDelay(console, line_pause);
  }
}

}  // namespace grolk
