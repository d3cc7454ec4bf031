// A random source scripted draw by draw, for the word and composer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/random_source.h"
#include "poem/sentence_composer.h"
#include "poem/word_lists.h"

namespace grolk {

// The random number that turns into the given position of a draw among count.
inline float UnitForPosition(int position, int count) {
  // The middle of the position's interval, so that rounding to single
  // precision cannot move it across a boundary.
  return static_cast<float>((position - 0.5) / count);
}

// One scripted random number, written as what it is meant to draw: a sentence
// shape, a word (every word stands in exactly one list), or a raw unit.
// The constructors are implicit so that a script reads as the words it draws.
struct ScriptedDraw {
  ScriptedDraw(SentenceTemplate shape)
      : unit(UnitForPosition(static_cast<int>(shape), SentenceTemplateCount)) {}
  ScriptedDraw(std::string_view word) : unit(UnitForWord(word)) {}
  ScriptedDraw(const char* word) : ScriptedDraw(std::string_view(word)) {}
  ScriptedDraw(float raw_unit) : unit(raw_unit) {}

  float unit;

 private:
  static float UnitForWord(std::string_view word) {
    for (const WordList* list :
         {&Adjectives, &Nouns, &Verbs, &Adverbs, &Articles, &Prepositions, &Conjunctions}) {
      for (int position = 1; position <= list->count(); ++position) {
        if (list->At(position) == word) {
          return UnitForPosition(position, list->count());
        }
      }
    }
    ADD_FAILURE() << "\"" << word << "\" is in no word list";
    return 0.0F;
  }
};

// Hands out a fixed sequence of random numbers; drawing past its end fails
// the test.
class ScriptedUnits final : public RandomUnitSource {
 public:
  explicit ScriptedUnits(const std::vector<ScriptedDraw>& draws) { Append(draws); }

  // Adds further draws after the ones already scripted.
  void Append(const std::vector<ScriptedDraw>& draws) {
    for (const ScriptedDraw& draw : draws) {
      units_.push_back(draw.unit);
    }
  }

  // Returns the next scripted number, or 0 after a failure when none is left.
  float RandomUnit() override {
    if (next_ == units_.size()) {
      ADD_FAILURE() << "more random numbers drawn than the " << units_.size() << " scripted";
      return 0.0F;
    }
    return units_[next_++];
  }

  // How many scripted numbers have not been drawn.
  std::size_t remaining() const { return units_.size() - next_; }

 private:
  std::vector<float> units_;
  std::size_t next_ = 0;
};

}  // namespace grolk
