// The program run on the real terminal: the POSIX platform behind the Console.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/posix/system_calls.h"

namespace grolk {

// Runs `program` on a console over the given keyboard and screen file
// descriptors, and returns the exit status. The terminal is put into raw
// mode while the program runs and restored on every way out. Descriptors
// 0-2 that are closed are opened on /dev/null first.
int RunOnTerminal(int input_fd, int output_fd, const std::function<void(Console&)>& program);

// The same, making every system call through `calls`.
int RunOnTerminal(SystemCalls& calls, int input_fd, int output_fd,
                  const std::function<void(Console&)>& program);

}  // namespace grolk
