#include "console/posix_platform.h"
namespace grolk { int RunOnTerminal(int, int, const std::function<void(Console&)>&) { return 0; } }
