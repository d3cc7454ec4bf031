// Compiles only where the POSIX layer's own headers may be included.
#include "console/posix/system_calls.h"
