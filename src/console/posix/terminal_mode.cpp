#include "console/posix/terminal_mode.h"

#include <unistd.h>

#include <cerrno>

namespace grolk {

namespace {

termios RawFrom(termios settings) {
  settings.c_iflag &=
      ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read after poll() takes what is waiting and never blocks.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

bool SetTerminalSettings(int fd, const termios& settings) {
  // Waiting for the output to drain may be cut short by a signal: try
  // again, so that the settings are not left half done.
  int result = 0;
  do {
    result = tcsetattr(fd, TCSADRAIN, &settings);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

TerminalMode::TerminalMode(int fd) : fd_(fd) {
  is_terminal_ = isatty(fd) == 1 && tcgetattr(fd, &saved_) == 0;
}

void TerminalMode::EnterRaw() {
  if (!is_terminal_ || raw_) return;
  const termios raw = RawFrom(saved_);
  // Draining rather than flushing keeps the keys typed ahead: they are the
  // start of the entry.
  raw_ = SetTerminalSettings(fd_, raw);
}

void TerminalMode::Restore() {
  if (!is_terminal_ || !raw_) return;
  SetTerminalSettings(fd_, saved_);
  raw_ = false;
}

}  // namespace grolk
