// The printed poem: poem lines and stanza breaks as plain text, unpaced.
#pragma once

#include <optional>
#include <ostream>

#include "console/random_source.h"

namespace grolk {

// Writes poem lines to `out`, drawn from `random` in the recital's order,
// with a blank line between stanzas: the first stanza, or `line_count`
// lines when given. Never ends on a blank line; stops early if `out` fails.
void PrintPoem(std::ostream& out, RandomUnitSource& random, std::optional<int> line_count);

}  // namespace grolk
