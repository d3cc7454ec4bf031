// The web page's parameters, read as the command line's options.
#pragma once

#include <string>
#include <vector>

#include "app/program_options.h"

namespace grolk {

// The options the page's parameters give, and the refusals of bad ones.
struct PageOptions {
  ProgramOptions options;
  // One line for each refused parameter, the command line's own message.
  std::vector<std::string> complaints;
};

// Reads each argument ("--speed=N", "--seed=X") as a command line of its
// own, so that a bad one is refused alone and leaves its option unset
// while the good ones still apply.
PageOptions ReadPageOptions(const std::vector<std::string>& arguments);

}  // namespace grolk
