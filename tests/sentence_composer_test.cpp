// Tests of the sentence composer: shapes, agreement, the fit and the cut.
#include "poem/sentence_composer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/random_source.h"
#include "scripted_units.h"

namespace grolk {
namespace {

using enum SentenceTemplate;

// One example: the draws handed to the composer and the sentence they must give. ScriptedDraw's
// implicit constructors let a bare shape or word stand for one random number.
struct ScriptedLine {
  std::vector<ScriptedDraw> draws;
  std::string line;
};

// Composes a line from the draws alone and checks that it used every one.
std::string ComposeScripted(const std::vector<ScriptedDraw>& draws) {
  // Drawing past the script fails inside ScriptedUnits, and the check for leftovers below catches
  // drawing too little, so the number of draws is pinned from both sides.
  ScriptedUnits random(draws);
  std::string line = ComposeLine(random);
  EXPECT_EQ(random.remaining(), 0U) << "random numbers left undrawn";
  return line;
}

// Each word is scripted as the middle of its position's interval in its own list, so a draw taken
// out of turn or from a list of another length would most likely give another word. Shapes 3 and 5
// open without an article, which puts the capital on the adjective.
TEST(ComposeLine, DrawsTheShapeThenTheWordsLeftToRight) {
  const ScriptedLine cases[] = {
      {{Shape1, "sallow", "gland", "pollutes", "brackish", "squid"},
       "The sallow gland pollutes the brackish squid."},
      {{Shape2, "a", "umbel", "sordid", "vortex", "skulks", "eerily"},
       "An umbel of sordid vortex skulks eerily."},
      {{Shape3, "leaden", "axle", "bleak", "dirge", "gnaws", "twill"},
       "Leaden axle, bleak dirge, and gnaws the twill."},
      {{Shape4, "phalanx", "hovers", "beneath", "goblet"}, "The phalanx hovers beneath the goblet."},
      {{Shape5, "sable", "widget", "sings", "yet", "mangy", "codex"},
       "Sable widget sings yet mangy codex."},
      {{Shape6, "clammy", "mote", "infects", "grimly", "rattles", "billow"},
       "The clammy mote infects grimly, rattles the billow."},
  };
  for (const ScriptedLine& example : cases) {
    EXPECT_EQ(ComposeScripted(example.draws), example.line);
  }
}

// The article is drawn before its noun, so A or An can be settled only once the noun is known: "a"
// then "obliquity" gives "An obliquity", while "an" then "plinth" gives "A plinth". A drawn "the"
// stays as it is.
TEST(ComposeLine, ArticleAgreesWithTheNounDrawnAfterIt) {
  struct Agreement {
    const char* article;
    const char* noun;
    std::string opening;
  };
  const Agreement cases[] = {
      {"an", "plinth", "A plinth of "},   {"a", "obliquity", "An obliquity of "},
      {"the", "plinth", "The plinth of "}, {"a", "hammock", "A hammock of "},
      {"an", "umbra", "An umbra of "},     {"the", "exuvia", "The exuvia of "},
  };
  for (const Agreement& agreement : cases) {
    const std::string line = ComposeScripted(
        {Shape2, agreement.article, agreement.noun, "sordid", "vortex", "skulks", "eerily"});
    EXPECT_EQ(line, agreement.opening + "sordid vortex skulks eerily.");
  }
}

// The pairs differ by one letter in one word: "crenellates" makes 79 characters and "perambulates"
// 80, "blunderbuss" 79 and "cartographer" 80. An over-long sentence is thrown away whole, and the
// next try starts again by drawing a shape.
TEST(ComposeLine, AcceptsSeventyNineCharactersAndRetriesEighty) {
  const std::vector<ScriptedDraw> retry_draws = {Shape4, "phalanx", "hovers", "beneath", "goblet"};
  const std::string retry_line = "The phalanx hovers beneath the goblet.";
  const ScriptedLine cases[] = {
      {{Shape3, "mucilaginous", "cartographer", "mucilaginous", "cartographer", "crenellates", "axle"},
       "Mucilaginous cartographer, mucilaginous cartographer, and crenellates the axle."},
      {{Shape3, "mucilaginous", "cartographer", "mucilaginous", "cartographer", "perambulates",
        "axle"},
       "Mucilaginous cartographer, mucilaginous cartographer, and perambulates the axle."},
      {{Shape6, "mucilaginous", "cartographer", "perambulates", "oddly", "perambulates",
        "blunderbuss"},
       "The mucilaginous cartographer perambulates oddly, perambulates the blunderbuss."},
      {{Shape6, "mucilaginous", "cartographer", "perambulates", "oddly", "perambulates",
        "cartographer"},
       "The mucilaginous cartographer perambulates oddly, perambulates the cartographer."},
  };
  for (const ScriptedLine& sentence : cases) {
    SCOPED_TRACE(sentence.line);
    ScriptedUnits random(sentence.draws);
    // The line's own length picks the branch, and the size checks inside keep the examples exactly
    // on either side of the limit if a word is edited.
    if (sentence.line.size() <= MaxLineWidth) {
      EXPECT_EQ(sentence.line.size(), 79U);
      EXPECT_EQ(ComposeLine(random), sentence.line);
    } else {
      EXPECT_EQ(sentence.line.size(), 80U);
      // The retry follows the seven draws of the rejected sentence, so the composer must use all
      // seven before it starts over.
      random.Append(retry_draws);
      EXPECT_EQ(ComposeLine(random), retry_line);
    }
    EXPECT_EQ(random.remaining(), 0U);
  }
}

TEST(ComposeLine, CutsTheLastOfAllOverLongAttemptsToFit) {
  const std::vector<ScriptedDraw> eighty_characters = {
      Shape3, "mucilaginous", "cartographer", "mucilaginous", "cartographer", "perambulates", "axle"};
  ScriptedUnits random({});
  // Counting from 1 leaves room for exactly one more try, the different sentence appended below.
  // Only a composer that cuts the last attempt, and not an earlier one, can give the expected
  // text.
  for (int attempt = 1; attempt < MaxComposeTries; ++attempt) {
    random.Append(eighty_characters);
  }
  // The longest sentence of shape 6, 86 characters; the cut falls inside a word.
  random.Append({Shape6, "mucilaginous", "cartographer", "perambulates", "unwillingly",
                 "perambulates", "cartographer"});

  // The cut keeps the first 78 of the 86 characters and puts a full stop after them, which makes
  // 79.
  EXPECT_EQ(ComposeLine(random),
            "The mucilaginous cartographer perambulates unwillingly, perambulates the carto.");
  EXPECT_EQ(random.remaining(), 0U);
}

TEST(ComposeLine, WholeRecitalFromASeededClockReading) {
  RandomSource random;
  // 12:34:56.78 is 12 * 3600 + 34 * 60 + 56.78 = 45296.78 seconds. Single precision steps by 1/256
  // at this size, so the nearest value is 45296.78125.
  random.SeedRandom(45296.78125F);
  ASSERT_EQ(random.state(), 6225664U);
  const int stanza_count = 10;
  // Stanza lengths and sentences draw from the same generator, so these calls must keep the
  // recital's order: a length, then that many lines.
  EXPECT_EQ(RandomChoice(random, stanza_count), 4);
  EXPECT_EQ(ComposeLine(random), "A turbine of grimy vortex dilates oddly.");
  EXPECT_EQ(ComposeLine(random), "Sable panegyric, pustular parapet, and sings the umbel.");
  EXPECT_EQ(ComposeLine(random), "Brooding obliquity clutches so mephitic billow.");
  EXPECT_EQ(ComposeLine(random), "The pustular umbra crenellates slowly, oscillates the billow.");
  EXPECT_EQ(RandomChoice(random, stanza_count), 3);
  EXPECT_EQ(ComposeLine(random), "Gossamer obliquity writhes while pustular slogan.");
  EXPECT_EQ(ComposeLine(random), "The clammy canticle exults the tumescent billow.");
  EXPECT_EQ(ComposeLine(random), "The slimy nozzle languishes solemnly, encrusts the hammock.");
  EXPECT_EQ(RandomChoice(random, stanza_count), 1);
  EXPECT_EQ(ComposeLine(random), "The clog of cackling cantanker percolates reluctantly.");
  EXPECT_EQ(RandomChoice(random, stanza_count), 6);
  // The final state also depends on draws that leave no trace in the text, such as those of
  // rejected sentences.
  EXPECT_EQ(random.state(), 8841645U);
}

TEST(ComposeLine, EveryLineFitsAndReadsAsASentence) {
  RandomSource random;
  for (int line_number = 0; line_number < 200000; ++line_number) {
    const std::string line = ComposeLine(random);
    // This check must come first: an empty line has no front character, and its size minus one
    // would equal the "not found" result of the search for a full stop.
    ASSERT_GE(line.size(), 27U) << line;
    ASSERT_LE(line.size(), MaxLineWidth) << line;
    ASSERT_TRUE(line.front() >= 'A' && line.front() <= 'Z') << line;
    // The search finds the first full stop, so this holds only if there is exactly one and it ends
    // the line.
    ASSERT_EQ(line.find('.'), line.size() - 1) << line;
  }
}

}  // namespace
}  // namespace grolk
