#pragma once

#include <termios.h>

namespace grolk {

// Sets a terminal's settings once its output has drained, trying again when
// a signal cuts the wait short; async-signal-safe. False when it failed.
bool SetTerminalSettings(int fd, const termios& settings);

// The settings of the keyboard's terminal: saved when the program starts,
// switched to raw mode while it runs, and put back on the way out.
class TerminalMode {
 public:
  // Saves the settings of `fd` if it is a terminal; otherwise does nothing
  // now or later.
  explicit TerminalMode(int fd);

  bool is_terminal() const { return is_terminal_; }
  const termios& saved() const { return saved_; }
  // Raw mode: no echo, no line editing, no signal keys, no flow control and
  // no output processing; reads return at once with what is waiting.
  void EnterRaw();
  // Puts the saved settings back; does nothing if they already are.
  void Restore();

 private:
  int fd_;
  bool is_terminal_ = false;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace grolk
