// Compiles only where the console's headers may be included.
#include "console/console.h"
