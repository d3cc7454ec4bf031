// The program run in the web page: the page's platform behind the Console.
#pragma once

#include <functional>

#include "console/console.h"

namespace grolk {

// Runs `program` on a console whose screen is the page's 80x25 terminal,
// and returns its exit status. The screen stays as the program left it.
int RunInPage(const std::function<void(Console&)>& program);

}  // namespace grolk
