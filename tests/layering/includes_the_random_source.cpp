// Compiles only where the random source's header may be included.
#include "console/random_source.h"
