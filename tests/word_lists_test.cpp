// Tests of the word lists and of the draw of one word.
#include "poem/word_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "console/random_source.h"
#include "scripted_units.h"

namespace grolk {
namespace {

// Expected facts for one list. The list is held by reference, so the tests read the real list
// rather than a copy; first and last are the words at positions 1 and count.
struct ListFacts {
  const char* name;
  const WordList& list;
  int count;
  std::size_t longest;
  std::string_view first;
  std::string_view last;
};

// Adding or removing a word means updating its row here: the count, and also longest, first or
// last if the change touches them.
const ListFacts AllLists[] = {
    {"Adjectives", Adjectives, 43, 12, "ugly", "spherical"},
    {"Nouns", Nouns, 47, 12, "plinth", "zephyr"},
    {"Verbs", Verbs, 42, 12, "sings", "oscillates"},
    {"Adverbs", Adverbs, 12, 11, "unwillingly", "eerily"},
    {"Articles", Articles, 3, 3, "the", "an"},
    {"Prepositions", Prepositions, 9, 7, "of", "without"},
    {"Conjunctions", Conjunctions, 7, 5, "and", "for"},
};

// The empty check is needed because all_of returns true for an empty range.
bool IsLowerCaseWord(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char letter) { return letter >= 'a' && letter <= 'z'; });
}

TEST(WordLists, CountsLongestWordsAndLetters) {
  for (const ListFacts& facts : AllLists) {
    // Names the list in failure messages, since all rows run through the same assertions.
    SCOPED_TRACE(facts.name);
    EXPECT_EQ(facts.list.count(), facts.count);
    std::size_t longest = 0;
    for (std::string_view word : facts.list.words) {
      EXPECT_TRUE(IsLowerCaseWord(word)) << '"' << word << '"';
      longest = std::max(longest, word.size());
    }
    EXPECT_EQ(longest, facts.longest);
  }
}

TEST(WordLists, OnlyTheDoubledVerbAppearsTwice) {
  EXPECT_EQ(Verbs.At(8), "oscillates");
  // Positions start at 1, so 42 is the last of the 42 verbs.
  EXPECT_EQ(Verbs.At(42), "oscillates");
  std::set<std::string_view> distinct;
  int total = 0;
  for (const ListFacts& facts : AllLists) {
    distinct.insert(facts.list.words.begin(), facts.list.words.end());
    total += facts.list.count();
  }
  // The set spans all lists, so a word shared by two lists fails too. The counts add up to 163,
  // leaving 162 distinct words.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(total - 1));
}

TEST(PickWord, ZeroGivesTheFirstWordAndJustBelowOneTheLast) {
  const float just_below_one = std::nextafter(1.0F, 0.0F);
  for (const ListFacts& facts : AllLists) {
    SCOPED_TRACE(facts.name);
    ScriptedUnits random({0.0F, just_below_one});
    EXPECT_EQ(PickWord(random, facts.list), facts.first);
    EXPECT_EQ(PickWord(random, facts.list), facts.last);
    // Both scripted values are used up, so two picks take exactly two draws.
    EXPECT_EQ(random.remaining(), 0U);
  }
}

TEST(PickWord, PositionComesFromTheExactProduct) {
  // The step from this state lands on 8567089; 8567089 / 2^24 × 47 lies just
  // below 24, which a single-precision product would round up to position 25.
  RandomSource random;
  random.set_state(6345862);
  // 8567089 × 47 is 402653183, one less than 24 × 2^24, so the exact product stays at position 24.
  EXPECT_EQ(PickWord(random, Nouns), "obliquity");
  EXPECT_EQ(random.state(), 8567089U);
}

}  // namespace
}  // namespace grolk
