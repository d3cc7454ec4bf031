// Compiles only where the Windows layer's own headers may be included.
#include "console/windows/windows_calls.h"
