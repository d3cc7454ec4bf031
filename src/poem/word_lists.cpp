#include "poem/word_lists.h"

namespace grolk {

namespace {
constexpr std::string_view Placeholder[] = {"word"};
}  // namespace

const WordList Adjectives{Placeholder};
const WordList Nouns{Placeholder};
const WordList Verbs{Placeholder};
const WordList Adverbs{Placeholder};
const WordList Articles{Placeholder};
const WordList Prepositions{Placeholder};
const WordList Conjunctions{Placeholder};

std::string_view PickWord(RandomUnitSource& random, const WordList& list) {
  return list.At(RandomChoice(random, list.count()));
}

}  // namespace grolk
