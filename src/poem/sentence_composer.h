#pragma once

#include <cstddef>
#include <string>

#include "console/random_source.h"

namespace grolk {

// The longest poem line, in characters.
constexpr std::size_t MaxLineWidth = 79;
// How many sentences are tried before an over-long one is cut to fit.
constexpr int MaxComposeTries = 120;

// Composes one poem line of at most MaxLineWidth characters ending in ".".
std::string ComposeLine(RandomUnitSource& random);

}  // namespace grolk
