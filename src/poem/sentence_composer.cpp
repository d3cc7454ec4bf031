#include "poem/sentence_composer.h"

#include "poem/word_lists.h"

namespace grolk {

// Placeholder until the composer is written.
std::string ComposeLine(RandomUnitSource& random) {
  return "The " + std::string(PickWord(random, Nouns)) + ".";
}

}  // namespace grolk
