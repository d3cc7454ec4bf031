// The program's descriptors: closed standard ones filled in, and the
// terminal opened again as an open file description of the program's own.
#pragma once

#include "console/posix/system_calls.h"

namespace grolk {

// True when both descriptors lead to the same character device (the same
// terminal, opened once or twice).
bool SameCharacterDevice(SystemCalls& calls, int first_fd, int second_fd);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no descriptor the program opens later is taken for the keyboard or the
// screen.
void OpenClosedStandardDescriptors(SystemCalls& calls);

// The descriptor the program reads keys from or writes the screen to. A
// terminal is opened again by its name, non-blocking and closed on exec, so
// that waiting on it never changes the flags of the open file description
// that the shell, background jobs and pipeline neighbours share with the
// program. Anything else (a pipe, a file, a terminal whose name cannot be
// opened or leads to another device) is used as given, blocking: a signal
// then cuts a stalled write short.
class ProgramDescriptor {
 public:
  // What `given` is used through: its own description, or itself.
  ProgramDescriptor(SystemCalls& calls, int given);
  // Closes the description of the program's own, if one was opened.
  ~ProgramDescriptor();
  ProgramDescriptor(const ProgramDescriptor&) = delete;
  ProgramDescriptor& operator=(const ProgramDescriptor&) = delete;

  // The descriptor to read or write.
  int fd() const { return own_fd_ >= 0 ? own_fd_ : given_fd_; }
  // Whether it is a terminal's description of the program's own.
  bool is_own() const { return own_fd_ >= 0; }

 private:
  SystemCalls& calls_;
  int given_fd_;
  int own_fd_ = -1;
};

}  // namespace grolk
