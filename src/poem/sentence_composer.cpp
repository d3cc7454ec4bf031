// The sentence composer: one fitted poem line in one of six shapes.
#include "poem/sentence_composer.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "poem/word_lists.h"

namespace grolk {

namespace {

enum class PieceKind {
  Text,            // fixed text, appended as it stands
  Word,            // one word drawn from a list
  ArticleAndNoun,  // an article and a noun, the article agreeing with the noun
};

// One piece of a sentence shape.
struct Piece {
  PieceKind kind;
  std::string_view text;
  const WordList* list;
};

constexpr Piece Text(std::string_view text) { return {PieceKind::Text, text, nullptr}; }
constexpr Piece Word(const WordList& list) { return {PieceKind::Word, {}, &list}; }

constexpr Piece Adjective = Word(Adjectives);
constexpr Piece Noun = Word(Nouns);
constexpr Piece Verb = Word(Verbs);
constexpr Piece Adverb = Word(Adverbs);
constexpr Piece Preposition = Word(Prepositions);
constexpr Piece Conjunction = Word(Conjunctions);
constexpr Piece ArticleAndNoun{PieceKind::ArticleAndNoun, {}, nullptr};
constexpr Piece Space = Text(" ");

enum class Capitalisation { Keep, UpperFirst };

struct ShapeRecipe {
  std::span<const Piece> pieces;
  Capitalisation capitalisation;
};

constexpr Piece Shape1Pieces[] = {
    Text("The "), Adjective, Space, Noun, Space, Verb, Text(" the "), Adjective, Space, Noun,
    Text(".")};
constexpr Piece Shape2Pieces[] = {
    ArticleAndNoun, Text(" of "), Adjective, Space, Noun, Space, Verb, Space, Adverb, Text(".")};
constexpr Piece Shape3Pieces[] = {
    Adjective, Space, Noun, Text(", "), Adjective, Space, Noun, Text(", and "), Verb,
    Text(" the "), Noun, Text(".")};
constexpr Piece Shape4Pieces[] = {
    Text("The "), Noun, Space, Verb, Space, Preposition, Text(" the "), Noun, Text(".")};
constexpr Piece Shape5Pieces[] = {
    Adjective, Space, Noun, Space, Verb, Space, Conjunction, Space, Adjective, Space, Noun,
    Text(".")};
constexpr Piece Shape6Pieces[] = {
    Text("The "), Adjective, Space, Noun, Space, Verb, Space, Adverb, Text(", "), Verb,
    Text(" the "), Noun, Text(".")};

// Indexed by shape number - 1.
constexpr std::array<ShapeRecipe, SentenceTemplateCount> ShapeRecipes = {{
    {Shape1Pieces, Capitalisation::Keep},
    {Shape2Pieces, Capitalisation::UpperFirst},
    {Shape3Pieces, Capitalisation::UpperFirst},
    {Shape4Pieces, Capitalisation::Keep},
    {Shape5Pieces, Capitalisation::UpperFirst},
    {Shape6Pieces, Capitalisation::UpperFirst},
}};

// "a" and "an" both take the form the noun's first letter asks for; "the"
// stays as it is.
std::string_view AgreeingArticle(std::string_view article, std::string_view noun) {
  if (article != "a" && article != "an") {
    return article;
  }
  constexpr std::string_view vowels = "aeiou";
  const bool starts_with_vowel = vowels.find(noun.front()) != std::string_view::npos;
  return starts_with_vowel ? "An" : "A";
}

// Draws the article before the noun, then writes both in agreement.
void AppendArticleAndNoun(RandomUnitSource& random, std::string& sentence) {
  const std::string_view article = PickWord(random, Articles);
  const std::string_view noun = PickWord(random, Nouns);
  sentence += AgreeingArticle(article, noun);
  sentence += ' ';
  sentence += noun;
}

// Appends one piece, drawing its word at this moment if it has one.
void AppendPiece(RandomUnitSource& random, const Piece& piece, std::string& sentence) {
  switch (piece.kind) {
    case PieceKind::Text:
      sentence += piece.text;
      return;
    case PieceKind::Word:
      sentence += PickWord(random, *piece.list);
      return;
    case PieceKind::ArticleAndNoun:
      AppendArticleAndNoun(random, sentence);
      return;
  }
}

// Only the letters a..z have an upper-case form here.
void UpperFirst(std::string& sentence) {
  if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z') {
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
  }
}

// Draws which of the shapes the next sentence takes.
SentenceTemplate DrawShape(RandomUnitSource& random) {
  return static_cast<SentenceTemplate>(RandomChoice(random, SentenceTemplateCount));
}

// The last over-long attempt is cut short, even inside a word, and closed
// with a full stop so that it fills exactly MaxLineWidth characters.
std::string CutToFit(std::string sentence) {
  sentence.resize(MaxLineWidth - 1);
  sentence += '.';
  return sentence;
}

}  // namespace

std::string ComposeSentence(RandomUnitSource& random, SentenceTemplate shape) {
  const ShapeRecipe& recipe = ShapeRecipes[static_cast<std::size_t>(shape) - 1];
  std::string sentence;
  for (const Piece& piece : recipe.pieces) {
    AppendPiece(random, piece, sentence);
  }
  if (recipe.capitalisation == Capitalisation::UpperFirst) {
    UpperFirst(sentence);
  }
  return sentence;
}

std::string ComposeLine(RandomUnitSource& random) {
  std::string sentence;
  for (int attempt = 1; attempt <= MaxComposeTries; ++attempt) {
    sentence = ComposeSentence(random, DrawShape(random));
    if (sentence.size() <= MaxLineWidth) {
      return sentence;
    }
  }
  return CutToFit(std::move(sentence));
}

}  // namespace grolk
