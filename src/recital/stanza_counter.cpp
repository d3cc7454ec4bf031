// The stanza counter: one draw per stanza, one count per poem line.
#include "recital/stanza_counter.h"

namespace grolk {

StanzaCounter::StanzaCounter(RandomUnitSource& random) : random_(random), length_(DrawLength()) {}

bool StanzaCounter::CountLine() {
  if (++lines_ < length_) return false;
  lines_ = 0;
  length_ = DrawLength();
  return true;
}

int StanzaCounter::DrawLength() {
  return RandomChoice(random_, MaxStanzaLength);
}

}  // namespace grolk
