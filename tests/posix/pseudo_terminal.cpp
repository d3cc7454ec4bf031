// A pseudo-terminal opened with the POSIX calls, read without blocking.
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace grolk::testing {

// Opens a connected pair of descriptors: the code under test uses the slave as its terminal, while
// the test acts through the master, where Send writes input and TakeOutput collects output. The
// destructor closes both.
PseudoTerminal::PseudoTerminal() {
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_fd_ < 0 || grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  slave_fd_ = open(ptsname(master_fd_), O_RDWR | O_NOCTTY);
  if (slave_fd_ < 0) throw std::runtime_error("no pseudo-terminal slave");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(slave_fd_, TIOCSWINSZ, &size);
  // Set on the master alone; without it, the read in TakeOutput would block once the output is
  // drained instead of ending the loop.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  close(slave_fd_);
  close(master_fd_);
}

void PseudoTerminal::Send(std::string_view bytes) {
  // A partial write counts as lost input, not only an outright error.
  if (write(master_fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("pseudo-terminal input lost");
  }
}

std::string PseudoTerminal::TakeOutput() {
  std::string output;
  std::array<char, 4096> buffer{};
  for (ssize_t count; (count = read(master_fd_, buffer.data(), buffer.size())) > 0;) {
    output.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return output;
}

termios PseudoTerminal::Settings() const {
  termios settings{};
  tcgetattr(slave_fd_, &settings);
  return settings;
}

}  // namespace grolk::testing
