// The web page's parameters, read as the command line's options.
#include "app/page_options.h"

#include "app/command_line.h"

namespace grolk {
namespace {

// The command line "grolk <argument>", read as the terminal program reads it.
CommandLine ReadOneOption(const std::string& argument) {
  std::string program_name = "grolk";
  std::string option = argument;
  char* argv[] = {program_name.data(), option.data(), nullptr};
  return ParseCommandLine(2, argv);
}

}  // namespace

PageOptions ReadPageOptions(const std::vector<std::string>& arguments) {
  PageOptions page;
  for (const std::string& argument : arguments) {
    const CommandLine command_line = ReadOneOption(argument);
    if (command_line.action == Action::Refuse) {
      page.complaints.push_back(command_line.complaint);
      continue;
    }
    const ProgramOptions& given = command_line.options;
    if (given.reading_speed) page.options.reading_speed = given.reading_speed;
    if (given.seed_time) page.options.seed_time = given.seed_time;
  }
  return page;
}

}  // namespace grolk
