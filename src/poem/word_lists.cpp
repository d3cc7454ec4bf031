// The seven word lists and the draw of one word.
#include "poem/word_lists.h"

namespace grolk {

namespace {

// 43 words, each equally likely. Word order matters as much as content: a draw is turned into a
// position, so inserting, removing or moving a word changes what the same random numbers pick, and
// with it every seeded poem that reaches the changed positions.
constexpr std::string_view AdjectiveWords[] = {
    "ugly", "slimy", "bilious", "mephitic", "pustular", "mucilaginous", "sordid", "effulgent",
    "sable", "lamentable", "pitiable", "atrocious", "grimy", "brooding", "putrescent", "clammy",
    "sallow", "bleak", "gossamer", "festered", "blinking", "atavistic", "sonorous", "guttural",
    "sinuous", "cackling", "leaden", "writhing", "turbid", "drizzling", "verdant", "tumescent",
    "brackish", "mottled", "festooned", "rancorous", "noxious", "mournful", "sublime", "tremulous",
    "sepulchral", "mangy", "spherical"};

// Nouns must be non-empty and start in lower case, because AgreeingArticle looks up the first
// letter in "aeiou" to choose the article: "umbra" gets "An", "plinth" gets "A". The choice goes
// by spelling, not sound.
constexpr std::string_view NounWords[] = {
    "plinth", "porcupine", "gland", "annihilator", "canticle", "wavelength", "scepter",
    "blunderbuss", "umbra", "clog", "metronome", "exuvia", "rumination", "squid", "concubine",
    "vortex", "miasma", "twill", "goblet", "keening", "pectoral", "turbine", "cantanker",
    "obliquity", "slogan", "phalanx", "circuit", "umbel", "grotto", "billow", "codex", "hammock",
    "tripe", "panegyric", "scabbard", "axle", "nozzle", "parapet", "cartographer", "doldrum",
    "dirge", "murmuration", "widget", "mote", "epistle", "soupcon", "zephyr"};

// "oscillates" stands at positions 8 and 42, so it is drawn twice as often
// as any other verb.
constexpr std::string_view VerbWords[] = {
    "sings", "writhes", "splutters", "engulfs", "besmirches", "rendles", "pervades", "oscillates",
    "sputters", "clutches", "murmurs", "gargles", "percolates", "infects", "encrusts", "listens",
    "hovers", "pollutes", "crenellates", "gnaws", "whimpers", "sunders", "coagulates", "trembles",
    "folds", "imbibes", "exults", "bemoans", "churns", "dilates", "repeats", "perishes", "chuckles",
    "rattles", "pollinates", "skulks", "bleeds", "contemplates", "echoes", "languishes",
    "perambulates", "oscillates"};

constexpr std::string_view AdverbWords[] = {
    "unwillingly", "loudly", "grimly", "slowly", "reluctantly", "incessantly", "mutteringly",
    "oddly", "solemnly", "abruptly", "faintly", "eerily"};

// "a" and "an" are separate entries but lead to the same result, as the noun decides the final
// form. The indefinite article therefore comes up for two draws in three, and "the" for one in
// three.
constexpr std::string_view ArticleWords[] = {"the", "a", "an"};

constexpr std::string_view PrepositionWords[] = {
    "of", "in", "beneath", "beyond", "under", "among", "within", "beside", "without"};

constexpr std::string_view ConjunctionWords[] = {"and", "but", "while", "as", "so", "yet", "for"};

}  // namespace

// Constant-initialised, so the lists are ready before any other static
// initialisation could draw from them.
constinit const WordList Adjectives{AdjectiveWords};
// Each list is only a view of its array above, which has static storage and so outlives it. The
// extern declarations in the header give these const objects external linkage; otherwise they
// would be private to this file.
constinit const WordList Nouns{NounWords};
constinit const WordList Verbs{VerbWords};
constinit const WordList Adverbs{AdverbWords};
constinit const WordList Articles{ArticleWords};
constinit const WordList Prepositions{PrepositionWords};
constinit const WordList Conjunctions{ConjunctionWords};

std::string_view PickWord(RandomUnitSource& random, const WordList& list) {
  // RandomChoice yields a position from 1, and At subtracts the 1 again. With the 7 conjunctions,
  // u = 0.5 gives floor(3.5) + 1 = 4, which is "as". The list must not be empty, since no position
  // would be valid.
  return list.At(RandomChoice(random, list.count()));
}

}  // namespace grolk
