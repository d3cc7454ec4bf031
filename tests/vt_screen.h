// A small ANSI terminal interpreter, to check what the renderer sends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"

namespace grolk::testing {

// Just enough of an ANSI terminal to check what the renderer sends: text,
// CR, LF (scrolling inside the scroll region), BS, CUP, ED 2, DECSTBM and
// DECTCEM, with autowrap deferred at the last column as real terminals do.
// Anything else it is sent is kept as unsupported, so a test can fail on it.
class VtScreen {
 public:
  // A terminal of the given size whose cells all hold `fill`, its cursor
  // shown at row 1, column 1 and its scroll region the whole screen.
  VtScreen(int rows, int columns, char fill = ' ');

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Acts on the bytes as the terminal would.
  void Feed(std::string_view bytes);

  char At(int row, int column) const;
  ScreenPosition cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  // How often a character went past the last column onto the next row.
  int wrap_count() const { return wrap_count_; }
  // The bytes and sequences it did not understand, in order.
  const std::vector<std::string>& unsupported() const { return unsupported_; }

 private:
  std::size_t ControlSequence(std::string_view bytes);
  void Execute(std::string_view parameters, char final_byte);
  void Print(char c);
  void LineFeed();

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  ScreenPosition cursor_;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  int scroll_top_ = 1;
  int scroll_bottom_;
  int wrap_count_ = 0;
  std::vector<std::string> unsupported_;
};

// The first way in which `terminal` does not show `model` at its top-left
// corner (blanks beyond it, the model's cursor clipped to the screen and
// its visibility, no line ever wrapped, nothing sent that it did not
// understand); "" when it shows exactly the model.
std::string DifferenceFromModel(const VtScreen& terminal, const ScreenModel& model);

}  // namespace grolk::testing
