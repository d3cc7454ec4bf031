// Raw mode on the keyboard's terminal, from the settings saved at the start.
#include "console/posix/terminal_mode.h"

#include "console/posix/descriptor_io.h"
#include "console/posix/standard_descriptors.h"

namespace grolk {

namespace {

// What raw mode changes beyond reading keys.
enum class RawOutput { Unprocessed, AsBefore };

termios RawFrom(termios settings, RawOutput output) {
  settings.c_iflag &=
      ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  if (output == RawOutput::Unprocessed) settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read waits for one byte at least, as a shell expects: raw settings
  // left behind by a killed program must not read as end-of-file. The
  // program itself reads only what a wait has found waiting.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

TerminalMode::TerminalMode(SystemCalls& calls, int input_fd, int output_fd, OutputKind output_kind)
    : calls_(calls), fd_(input_fd) {
  is_terminal_ = calls.IsTerminal(input_fd) == 1 && calls.GetTerminalSettings(input_fd, saved_) == 0;
  screen_is_this_terminal_ = is_terminal_ && output_kind == OutputKind::Screen &&
                             SameCharacterDevice(calls, input_fd, output_fd);
}

void TerminalMode::EnterRaw() {
  if (!is_terminal_) return;
  const termios raw =
      RawFrom(saved_, screen_is_this_terminal_ ? RawOutput::Unprocessed : RawOutput::AsBefore);
  // Setting at once rather than flushing keeps the keys typed ahead: they
  // are the start of the entry.
  raw_ = SetTerminalSettings(calls_, fd_, raw) || raw_;
}

void TerminalMode::HandBack() {
  if (!is_terminal_ || !raw_) return;
  SetTerminalSettings(calls_, fd_, saved_);
  raw_ = false;
}

}  // namespace grolk
