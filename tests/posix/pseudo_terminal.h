// A pseudo-terminal of a test's own, 80x25, for in-process runs of the
// POSIX layer.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace grolk::testing {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The program's side.
  int terminal_fd() const { return slave_fd_; }
  // Sends `bytes` to the program, as typed keys or a terminal's answers.
  void Send(std::string_view bytes);
  // Everything written to the terminal since the last call.
  std::string TakeOutput();
  termios Settings() const;

 private:
  int master_fd_ = -1;
  int slave_fd_ = -1;
};

}  // namespace grolk::testing
