// The end of the program with a status, as the console raises it.
#pragma once

namespace grolk {

// Ends the program with a status; thrown so that every owner can clean up
// (the platform hands the terminal back) before the process ends.
struct ProgramExit {
  int status = 0;
};

}  // namespace grolk
