// The program's descriptors: closed standard ones filled in, and the
// terminal opened again as an open file description of the program's own.
#include "console/posix/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace grolk {

namespace {

// The longest terminal name the program opens again.
constexpr std::size_t MaxTerminalName = 256;

// Opens the terminal of `fd` again by its name; -1 where that cannot be
// done or the name leads elsewhere (a terminal renamed or replaced).
int OpenTerminalAgain(SystemCalls& calls, int fd) {
  if (calls.IsTerminal(fd) != 1) return -1;
  std::array<char, MaxTerminalName> name{};
  if (calls.TerminalName(fd, name.data(), name.size()) != 0) return -1;
  const int opened = calls.Open(name.data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return -1;
  if (SameCharacterDevice(calls, fd, opened)) return opened;
  calls.Close(opened);
  return -1;
}

}  // namespace

bool SameCharacterDevice(SystemCalls& calls, int first_fd, int second_fd) {
  struct stat first {};
  struct stat second {};
  return calls.GetFileStatus(first_fd, first) == 0 && calls.GetFileStatus(second_fd, second) == 0 &&
         S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

void OpenClosedStandardDescriptors(SystemCalls& calls) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (calls.GetDescriptorFlags(fd) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor: this one, as the lower ones
    // are open by now.
    const int opened = calls.Open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != fd && opened >= 0) calls.Close(opened);
  }
}

ProgramDescriptor::ProgramDescriptor(SystemCalls& calls, int given)
    : calls_(calls), given_fd_(given), own_fd_(OpenTerminalAgain(calls, given)) {}

ProgramDescriptor::~ProgramDescriptor() {
  if (own_fd_ >= 0) calls_.Close(own_fd_);
}

}  // namespace grolk
