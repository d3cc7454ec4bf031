// The printed poem: poem lines and stanza breaks as plain text, unpaced.
#include "app/printed_poem.h"

#include "poem/sentence_composer.h"
#include "recital/stanza_counter.h"

namespace grolk {

void PrintPoem(std::ostream& out, RandomUnitSource& random, std::optional<int> line_count) {
  StanzaCounter stanzas(random);
  for (int printed = 1; out; ++printed) {
    out << ComposeLine(random) << '\n';
    const bool stanza_closed = stanzas.CountLine();
    if (line_count ? printed == *line_count : stanza_closed) return;
    if (stanza_closed) out << '\n';
  }
}

}  // namespace grolk
