#pragma once

#include <functional>

#include "console/console.h"

namespace grolk {

// Runs `program` on a console over the given keyboard and screen file
// descriptors, and returns the exit status. The terminal is put into raw
// mode while the program runs and restored on every way out.
int RunOnTerminal(int input_fd, int output_fd, const std::function<void(Console&)>& program);

}  // namespace grolk
