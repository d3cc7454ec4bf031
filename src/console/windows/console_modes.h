// The console's input and output modes and output code page: as found, as
// the program needs them, and as found again on every way out.
#pragma once

#include "console/platform.h"
#include "console/windows/windows_calls.h"

namespace grolk {

// The modes of the console behind the input and output handles. Taking the
// console gives raw input (no line input, no echo, no processed keys; size
// changes reported), VT output and the UTF-8 code page; handing it back
// sets again exactly what taking it changed.
class ConsoleModes {
 public:
  ConsoleModes(WindowsCalls& calls, HANDLE input, HANDLE output);
  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;

  // True when the input is a console's (its keys come as events).
  bool input_is_console() const { return input_is_console_; }
  // A screen where the output is a console that takes VT sequences; plain
  // text for anything else (a pipe, a file, a console that refuses VT).
  OutputKind output_kind() const { return output_kind_; }

  // Sets the program's modes and code page.
  void Take();
  // Sets the modes and code page as they were found; safe to call again,
  // and from a crash filter.
  void HandBack();

 private:
  WindowsCalls& calls_;
  HANDLE input_;
  HANDLE output_;
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  UINT saved_code_page_ = 0;
  bool input_is_console_ = false;
  bool output_is_console_ = false;
  OutputKind output_kind_ = OutputKind::PlainText;
  bool input_taken_ = false;
  bool output_taken_ = false;
  bool code_page_taken_ = false;
};

}  // namespace grolk
