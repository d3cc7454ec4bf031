// The stanza counter: groups poem lines into stanzas of random length.
#pragma once

#include "console/random_source.h"

namespace grolk {

// The longest stanza, in poem lines.
constexpr int MaxStanzaLength = 10;

// Counts poem lines into stanzas of 1..MaxStanzaLength lines, drawing each
// stanza's length from the shared random source when the stanza begins, so
// that the draws fall between the composer's in the recital's order.
class StanzaCounter {
 public:
  // Draws the first stanza's length: call before the first line is composed.
  explicit StanzaCounter(RandomUnitSource& random);

  // Counts one finished poem line; true when it closes its stanza, in which
  // case the next stanza's length has been drawn.
  bool CountLine();

 private:
  int DrawLength();

  RandomUnitSource& random_;
  int length_;
  int lines_ = 0;
};

}  // namespace grolk
