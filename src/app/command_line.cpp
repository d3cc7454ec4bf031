// The command line: getopt_long over grolk's options, and their values.
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "console/number_conversion.h"
#include "pacing/reading_speed.h"

namespace grolk {

namespace {

// getopt_long's value for --seed, which has no short form.
constexpr int SeedOption = 256;

constexpr std::array<option, 7> LongOptions = {{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"speed", required_argument, nullptr, 's'},
    {"seed", required_argument, nullptr, SeedOption},
    {"print", no_argument, nullptr, 'p'},
    {"lines", required_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
}};

// ':' first: a missing value is reported as ':', apart from an unknown option.
constexpr const char* ShortOptions = ":hVs:pn:";

constexpr int SecondsPerDay = 24 * 60 * 60;

// The most lines --print writes: the largest count an int holds.
constexpr int MaxLineCount = std::numeric_limits<int>::max();

// The text as it may stand in a message: bytes that are not printable ASCII
// become '?', so a bad value can neither break the line nor drive the terminal.
std::string Printable(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    if (c < ' ' || c > '~') c = '?';
  }
  return printable;
}

CommandLine Refusal(std::string complaint) {
  return {Action::Refuse, {}, {}, "grolk: " + std::move(complaint)};
}

CommandLine InvalidValue(std::string_view what, std::string_view value, std::string_view rule) {
  return Refusal("invalid " + std::string(what) + " '" + Printable(value) + "': " +
                 std::string(rule));
}

// The long option that getopt_long reports as `value`, or nullptr.
const option* LongOptionFor(int value) {
  for (const option& entry : LongOptions) {
    if (entry.val == value && entry.name != nullptr) return &entry;
  }
  return nullptr;
}

// The names of the long options that begin with `prefix`, in table order.
std::vector<std::string_view> LongOptionsStartingWith(std::string_view prefix) {
  std::vector<std::string_view> names;
  for (const option& entry : LongOptions) {
    if (entry.name != nullptr && std::string_view(entry.name).starts_with(prefix)) {
      names.emplace_back(entry.name);
    }
  }
  return names;
}

// The option as the user wrote it: "--name" without any "=value", or "-c".
std::string WrittenOption(const char* argument, int short_option) {
  const std::string_view text = argument;
  if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
  return std::string("-") + static_cast<char>(short_option);
}

// Names the option getopt_long refused ('?'): an unknown short or long
// option, an ambiguous abbreviation, or a value given to a flag.
CommandLine UnknownOption(char* argv[]) {
  // A known option refused is a flag given a value ("--help=yes").
  if (const option* flag = LongOptionFor(optopt); flag != nullptr) {
    return Refusal("option '--" + std::string(flag->name) + "' takes no value");
  }
  if (optopt != 0) {
    return Refusal("unknown option '-" + Printable(std::string(1, static_cast<char>(optopt))) + "'");
  }
  const std::string written = WrittenOption(argv[optind - 1], 0);
  const std::vector<std::string_view> candidates =
      LongOptionsStartingWith(std::string_view(written).substr(2));
  if (candidates.size() > 1) {
    std::string possibilities;
    for (std::string_view name : candidates) possibilities += " '--" + std::string(name) + "'";
    return Refusal("option '" + Printable(written) + "' is ambiguous; possibilities:" +
                   possibilities);
  }
  return Refusal("unknown option '" + Printable(written) + "'");
}

std::optional<float> ParseSpeed(std::string_view text) {
  const NumberConversion number = ConvertNumber(text);
  if (number.error != NumberError::None || !IsReadingSpeed(number.value)) return std::nullopt;
  return number.value;
}

// The value of 1..max_digits decimal digits and nothing else.
std::optional<int> ParseDigits(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Up to five digits for the seconds, below a whole day, then optionally "."
// and one or two digits for the hundredths.
std::optional<TimeOfDay> ParseSeedTime(std::string_view text) {
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::string_view fraction = point < text.size() ? text.substr(point + 1) : "0";
  const std::optional<int> seconds = ParseDigits(text.substr(0, point), 5);
  const std::optional<int> fraction_digits = ParseDigits(fraction, 2);
  if (!seconds || *seconds >= SecondsPerDay || !fraction_digits) return std::nullopt;
  const int hundredths = fraction.size() == 1 ? *fraction_digits * 10 : *fraction_digits;
  return TimeOfDay{*seconds / 3600, *seconds / 60 % 60, *seconds % 60, hundredths};
}

std::optional<int> ParseLineCount(std::string_view text) {
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc{} || end != text.data() + text.size() || count < 1) return std::nullopt;
  return count;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine command_line;
  bool print = false;
  optind = 0;  // start afresh (glibc, musl), so a command line can be read again
  opterr = 0;  // the refusals below name the option themselves
  for (int found; (found = getopt_long(argc, argv, ShortOptions, LongOptions.data(), nullptr)) != -1;) {
    switch (found) {
      case 'h':
        return {Action::ShowHelp, {}, {}, {}};
      case 'V':
        return {Action::ShowVersion, {}, {}, {}};
      case 's':
        command_line.options.reading_speed = ParseSpeed(optarg);
        if (!command_line.options.reading_speed) {
          return InvalidValue("speed", optarg, "give a number from 1 to 600");
        }
        break;
      case SeedOption:
        command_line.options.seed_time = ParseSeedTime(optarg);
        if (!command_line.options.seed_time) {
          return InvalidValue("seed", optarg, "give seconds since midnight, 0 to 86399.99");
        }
        break;
      case 'p':
        print = true;
        break;
      case 'n':
        command_line.line_count = ParseLineCount(optarg);
        if (!command_line.line_count) {
          return InvalidValue("line count", optarg,
                              "give a whole number from 1 to " + std::to_string(MaxLineCount));
        }
        break;
      case ':':
        return Refusal("option '" + WrittenOption(argv[optind - 1], optopt) + "' needs a value");
      default:
        return UnknownOption(argv);
    }
  }
  if (optind < argc) return Refusal("unexpected argument '" + Printable(argv[optind]) + "'");
  if (command_line.line_count && !print) return Refusal("--lines needs --print");
  if (command_line.options.reading_speed && print) {
    return Refusal("--speed cannot be used with --print, which does not pace");
  }
  if (print) command_line.action = Action::Print;
  return command_line;
}

std::string UsageText() {
  return "Usage: grolk [OPTION]...\n"
         "Recite endless nonsense poetry in the terminal, until ESC.\n"
         "\n"
         "  -s, --speed=N    reading speed of the first pass, from 1 (fastest) to 600\n"
         "                   (slowest), so that its banner and prompt are skipped\n"
         "      --seed=X     read the time of day as X seconds since midnight\n"
         "                   (0 to 86399.99, at most two decimals) whenever the\n"
         "                   poem is seeded\n"
         "  -p, --print      write one stanza to standard output at once and exit\n"
         "  -n, --lines=N    with --print: N poem lines (1 to " +
         std::to_string(MaxLineCount) +
         ") instead of\n"
         "                   one stanza\n"
         "  -h, --help       show this help and exit\n"
         "  -V, --version    show the version and exit\n"
         "\n"
         "Keys: Space stops the opening line, ESC stops the poem, R at the farewell\n"
         "starts again and any other key ends the program.\n"
         "\n"
         "Home page, and where to report bugs: <" GROLK_HOME_PAGE ">\n";
}

std::string VersionText() {
  return "grolk " GROLK_VERSION "\n"
         "Copyright (C) " GROLK_COPYRIGHT "\n"
         "License MIT <https://spdx.org/licenses/MIT.html>: you may change and share it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string TryHelpText() {
  return "Try 'grolk --help' for more information.\n";
}

}  // namespace grolk
