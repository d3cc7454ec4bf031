// The console's screen: the screen model, drawn by the terminal renderer or
// written as plain text, and the bytes that hand the terminal back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/platform.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"

namespace grolk {

// The screen as the console shows it: the 80x25 model is the truth, and
// after every change the platform is handed the renderer's bytes for it
// (or, for plain-text output, the change's own text) in one write. Keeps
// the platform's hand-back bytes up to date: the renderer's for the
// screen, then the keyboard's. Pure: bytes go out through the Platform
// seam only.
class ConsoleScreen {
 public:
  // Whether a write ends its line.
  enum class LineEnding { None, End };

  // A screen over `platform`, at the terminal's size now.
  explicit ConsoleScreen(Platform& platform);

  const ScreenModel& model() const { return model_; }

  // Blanks all 25 rows; cursor to row 1, column 1.
  void Clear();
  // Writes text at the cursor, wrapping past column 80, and, with
  // LineEnding::End, a line end after it; both reach the output together.
  void Write(std::string_view text, LineEnding ending);
  // Erases the `count` characters before the cursor, moving it back.
  void EraseBack(std::size_t count);
  // Shows or hides the cursor.
  void SetCursorVisible(bool visible);
  // Draws the whole screen again at the terminal's size now, once anything
  // has been drawn (after a resize or a resume).
  void Redraw();
  // Takes `bytes` as the keyboard's part of the hand-back, and hands the
  // platform the whole hand-back again.
  void SetKeyboardHandBack(std::string_view bytes);

 private:
  void WriteAndShow(std::string_view text, LineEnding ending);
  void Show(std::string_view plain_text);
  void UpdateHandBack();

  // The model and the renderer each begin a cache line: the rest fits in
  // the one before them.
  Platform& platform_;
  const OutputKind output_kind_;
  bool drawn_ = false;
  // The revision of the renderer's hand-back bytes that the platform holds.
  std::uint64_t hand_back_revision_ = 0;
  std::string keyboard_hand_back_;
  ScreenModel model_;
  TerminalRenderer renderer_;
};

}  // namespace grolk
