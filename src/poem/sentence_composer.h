// The sentence composer: one fitted poem line in one of six shapes.
#pragma once

#include <cstddef>
#include <string>

#include "console/random_source.h"

namespace grolk {

// The longest poem line, in characters.
constexpr std::size_t MaxLineWidth = 79;
// How many sentences are tried before an over-long one is cut to fit.
constexpr int MaxComposeTries = 120;

// The six sentence shapes, numbered as the shape draw picks them.
enum class SentenceTemplate {
  Shape1 = 1,  // The A N V the A N.
  Shape2,      // R N of A N V D.
  Shape3,      // A N, A N, and V the N.
  Shape4,      // The N V P the N.
  Shape5,      // A N V C A N.
  Shape6,      // The A N V D, V the N.
};
constexpr int SentenceTemplateCount = 6;

// Builds one sentence of the given shape, first letter capitalised where the
// shape asks for it, with no limit on its length.
std::string ComposeSentence(RandomUnitSource& random, SentenceTemplate shape);

// Composes one poem line of at most MaxLineWidth characters ending in ".".
std::string ComposeLine(RandomUnitSource& random);

}  // namespace grolk
