// The actions that need no terminal: help, version, a refusal and --print.
#include "app/actions_without_terminal.h"

#include <cerrno>
#include <cstring>

#include "app/printed_poem.h"
#include "console/time_of_day.h"

namespace grolk {

namespace {

constexpr int RefusedStatus = 2;
constexpr int WriteFailedStatus = 1;

// Seeds a random source as the first pass does, then prints the poem.
void PrintSeededPoem(const CommandLine& command_line, std::ostream& out,
                     const std::function<TimeOfDay()>& read_clock) {
  RandomSource random;
  const ProgramOptions& options = command_line.options;
  random.SeedRandom(SecondsSinceMidnight(options.seed_time ? *options.seed_time : read_clock()));
  PrintPoem(out, random, command_line.line_count);
}

// Flushes `out` and returns the exit status: 0, or 1 after saying on `err`
// that the output failed and why, as errno tells (a stream that failed
// without a system call, with errno still 0, gets no reason).
int FinishOutput(std::ostream& out, std::ostream& err) {
  if (out.flush()) return 0;
  const int reason = errno;
  err << "grolk: write error";
  if (reason != 0) err << ": " << std::strerror(reason);
  err << '\n';
  return WriteFailedStatus;
}

}  // namespace

int RunPlainAction(const CommandLine& command_line, std::ostream& out, std::ostream& err,
                   const std::function<TimeOfDay()>& read_clock) {
  // Only a failed write below may leave an error here for FinishOutput.
  errno = 0;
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
      PrintSeededPoem(command_line, out, read_clock);
      break;
    case Action::Recite:
      break;
  }
  return FinishOutput(out, err);
}

}  // namespace grolk
