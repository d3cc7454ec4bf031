// The actions that need no terminal: help, version, a refusal and --print.
#include "app/plain_actions.h"

#include "app/printed_poem.h"
#include "console/time_of_day.h"

namespace grolk {

namespace {

constexpr int RefusedStatus = 2;
constexpr int WriteFailedStatus = 1;

// Seeds a random source as the first pass does, then prints the poem.
int PrintSeededPoem(const CommandLine& command_line, std::ostream& out, std::ostream& err,
                    const std::function<TimeOfDay()>& read_clock) {
  RandomSource random;
  const ProgramOptions& options = command_line.options;
  random.SeedRandom(SecondsSinceMidnight(options.seed_time ? *options.seed_time : read_clock()));
  PrintPoem(out, random, command_line.line_count);
  if (out.flush()) return 0;
  err << "grolk: the poem could not be written\n";
  return WriteFailedStatus;
}

}  // namespace

int RunPlainAction(const CommandLine& command_line, std::ostream& out, std::ostream& err,
                   const std::function<TimeOfDay()>& read_clock) {
  switch (command_line.action) {
    case Action::ShowHelp:
      out << UsageText();
      break;
    case Action::ShowVersion:
      out << VersionText();
      break;
    case Action::Refuse:
      err << command_line.complaint << '\n' << TryHelpText();
      return RefusedStatus;
    case Action::Print:
      return PrintSeededPoem(command_line, out, err, read_clock);
    case Action::Recite:
      break;
  }
  return out.flush() ? 0 : WriteFailedStatus;
}

}  // namespace grolk
