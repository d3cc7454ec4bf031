// The pacing benchmark's command line: the speeds, rounds and program to measure.
#include "pacing/benchmark_options.h"

#include <sstream>
#include <stdexcept>

namespace grolk::bench {

namespace {

// ESC is the stop key only once the opening line (23 characters) is typed:
// an ESC typed before its last character is dropped.
constexpr std::size_t FewestAllowedCharacters = 30;

// Reads one speed and keeps the text as typed beside its value. std::stof itself throws when no
// number starts the text or the number does not fit a float.
Speed ParseSpeed(const std::string& text) {
  std::size_t used = 0;
  const float value = std::stof(text, &used);
  // std::stof stops at the first character it cannot use, so "35x" gives 35 with `used` 2 against
  // a size of 3 and is refused.
  if (used != text.size() || !IsReadingSpeed(value)) throw std::invalid_argument("speed " + text);
  return {text, value};
}

// Splits at commas: "1,35" gives two speeds and a comma at the end adds none, but the empty item
// in "1,,35" makes ParseSpeed throw.
std::vector<Speed> ParseSpeeds(const std::string& list) {
  std::vector<Speed> speeds;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) speeds.push_back(ParseSpeed(item));
  if (speeds.empty()) throw std::invalid_argument("--speeds needs at least one speed");
  return speeds;
}

}  // namespace

const std::string_view Usage =
    "usage: grolk_pacing_benchmark [--speeds 1,35,100,600] [--chars N>=30] [--rounds N] [--no-pv]\n"
    "                              [--program PATH [--label NAME]]\n"
    "Runs grolk (or the program at PATH, its rows named NAME) on a pseudo-terminal at each\n"
    "reading speed, in turn with a floor typist on the same text and pacing, N rounds (30),\n"
    "and pv -qL once at the matching rate; prints the pacing figures as a table and checks\n"
    "the program's rows against the targets, judging those against the floor by the\n"
    "bootstrap 95 % interval of the rounds' median (at least 30 rounds decide).\n"
    "Exits 1 when a speed could not be measured.\n";

// Starts from the defaults and lets each option overwrite its field, so the last of a repeated
// option wins. Needs argc of at least 1, as argv[0] is skipped.
Options ParseOptions(int argc, char** argv, std::string default_program) {
  Options options;
  options.speeds = ParseSpeeds("1,35,100,600");
  options.program = std::move(default_program);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // Moves `index` on to the value, so the loop does not read it as an option; call it once per
    // option. Whatever follows is taken, even another option's name.
    const auto value = [&]() -> const std::string& {
      if (index + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++index];
    };
    if (argument == "--speeds") {
      // Replaces the default speeds rather than adding to them.
      options.speeds = ParseSpeeds(value());
    } else if (argument == "--chars") {
      options.characters = std::stoul(value());
      if (*options.characters < FewestAllowedCharacters) {
        throw std::invalid_argument("--chars below " + std::to_string(FewestAllowedCharacters));
      }
    } else if (argument == "--no-pv") {
      options.pv = PvColumn::Skipped;
    } else if (argument == "--program") {
      options.program = value();
    } else if (argument == "--label") {
      options.label = value();
    } else if (argument == "--rounds") {
      options.rounds = std::stoi(value());
      if (options.rounds < 1) throw std::invalid_argument("--rounds below 1");
    } else {
      throw std::invalid_argument(argument);
    }
  }
  return options;
}

}  // namespace grolk::bench
