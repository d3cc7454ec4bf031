// The keyboard terminal's settings: saved at the start, raw while the
// program runs, put back on the way out.
#pragma once

#include <termios.h>

#include "console/platform.h"
#include "console/posix/system_calls.h"

namespace grolk {

// The settings of the keyboard's terminal: saved when the program starts,
// switched to raw mode while it runs, and put back on the way out.
class TerminalMode {
 public:
  // Saves the settings of `input_fd` if it is a terminal; otherwise does
  // nothing now or later. `output_fd` and `output_kind` tell whether the
  // program's screen is that same terminal (plain text on it is no screen).
  TerminalMode(SystemCalls& calls, int input_fd, int output_fd, OutputKind output_kind);

  bool is_terminal() const { return is_terminal_; }
  const termios& saved() const { return saved_; }
  // Raw mode from the saved settings, whatever the terminal's settings are
  // now (a shell may have reset them while the program was stopped): no
  // echo, no line editing, no signal keys, no flow control; a read waits
  // for one byte (VMIN 1, VTIME 0), so the program reads only after a wait
  // has found bytes waiting. Output processing goes too, but only when
  // the program's screen is this terminal: output that reaches it another
  // way (through a pipe and another program), or as plain text, keeps its
  // line ends.
  void EnterRaw();
  // Puts the saved settings back, at once; does nothing if the program has
  // not changed them.
  void HandBack();
  // Leaves the terminal's settings as they are now, which are another's
  // (the shell's, while the program runs in the background): HandBack does
  // nothing until raw mode is entered again.
  void LeaveAsTheyAre() { raw_ = false; }

 private:
  SystemCalls& calls_;
  int fd_;
  bool is_terminal_ = false;
  bool screen_is_this_terminal_ = false;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace grolk
