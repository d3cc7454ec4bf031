// The seven word lists and the draw of one word.
#pragma once

#include <span>
#include <string_view>

#include "console/random_source.h"

namespace grolk {

// An ordered list of words addressed by position 1..count.
struct WordList {
  std::span<const std::string_view> words;

  // The number of words a draw chooses among.
  int count() const { return static_cast<int>(words.size()); }
  // The word at a 1-based position.
  std::string_view At(int position) const { return words[static_cast<std::size_t>(position - 1)]; }
};

// The poem's whole vocabulary, one list per part of speech.
extern const WordList Adjectives;
extern const WordList Nouns;
extern const WordList Verbs;
extern const WordList Adverbs;
extern const WordList Articles;
extern const WordList Prepositions;
extern const WordList Conjunctions;

// Draws one random number and returns the word at floor(u × count) + 1.
std::string_view PickWord(RandomUnitSource& random, const WordList& list);

}  // namespace grolk
