// The console's input and output modes and output code page.
#include "console/windows/console_modes.h"

namespace grolk {
namespace {

// Keys one at a time as events, none of them acted on by the console,
// window size changes as events too.
DWORD RawInputMode(DWORD found) {
  const DWORD cooked = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                       ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT;
  return (found & ~cooked) | ENABLE_WINDOW_INPUT;
}

// The renderer's sequences interpreted, and a line end only where it
// writes one: a row filled to its last column leaves the cursor pending.
DWORD ScreenOutputMode(DWORD found) {
  return found | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
         DISABLE_NEWLINE_AUTO_RETURN;
}

}  // namespace

ConsoleModes::ConsoleModes(WindowsCalls& calls, HANDLE input, HANDLE output)
    : calls_(calls), input_(input), output_(output) {
  input_is_console_ = calls_.GetMode(input_, saved_input_mode_) != 0;
  output_is_console_ = calls_.GetMode(output_, saved_output_mode_) != 0;
}

void ConsoleModes::Take() {
  if (input_is_console_ && !input_taken_) {
    input_taken_ = calls_.SetMode(input_, RawInputMode(saved_input_mode_)) != 0;
  }
  if (!output_is_console_ || output_taken_) return;
  output_taken_ = calls_.SetMode(output_, ScreenOutputMode(saved_output_mode_)) != 0;
  if (!output_taken_) return;
  output_kind_ = OutputKind::Screen;
  saved_code_page_ = calls_.GetOutputCodePage();
  if (saved_code_page_ != CP_UTF8) code_page_taken_ = calls_.SetOutputCodePage(CP_UTF8) != 0;
}

void ConsoleModes::HandBack() {
  if (code_page_taken_) calls_.SetOutputCodePage(saved_code_page_);
  if (output_taken_) calls_.SetMode(output_, saved_output_mode_);
  if (input_taken_) calls_.SetMode(input_, saved_input_mode_);
  code_page_taken_ = output_taken_ = input_taken_ = false;
}

}  // namespace grolk
