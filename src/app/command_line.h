// The command line: what it asks for, and the texts of --help and --version.
#pragma once

#include <optional>
#include <string>

#include "app/program_options.h"

namespace grolk {

// What the command line asks the program to do.
enum class Action { Recite, Print, ShowHelp, ShowVersion, Refuse };

struct CommandLine {
  Action action = Action::Recite;
  // Recite and Print: the first pass's speed and the seed's time of day.
  ProgramOptions options;
  // Print: how many poem lines; one stanza without it.
  std::optional<int> line_count;
  // Refuse: the one line that names the bad option or value.
  std::string complaint;
};

// Reads the options with getopt_long, in order: --help and --version act
// as soon as they are met, and the first bad option or value refuses the
// whole command line. May reorder argv, as getopt_long does.
CommandLine ParseCommandLine(int argc, char* argv[]);

// The --help text: usage, every option, the keys and the home page.
std::string UsageText();

// The --version text: the program's name and version, its copyright, its
// licence and the absence of warranty.
std::string VersionText();

// The line that follows a refusal, pointing to --help.
std::string TryHelpText();

}  // namespace grolk
