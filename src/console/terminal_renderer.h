#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/screen_model.h"

namespace grolk {

// The size of the real terminal, in character cells.
struct TerminalSize {
  int rows = ScreenModel::Rows;
  int columns = ScreenModel::Columns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Turns the screen model into the bytes that make an ANSI terminal show it
// at its top-left corner. Keeps a copy of what the terminal shows, so that
// each call sends only what changed; clears and scrolls of the model are
// replayed as terminal clears and scrolls (rows 1–24 are the terminal's
// scroll region). On a terminal smaller than 80×25 the part that fits is
// drawn, and the terminal is never left to wrap a line on its own. Pure:
// no I/O happens here.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalSize size = {});

  // The bytes that bring the terminal from what it shows to `screen`.
  std::string Render(const ScreenModel& screen);
  // Forgets what the terminal shows (after a resize or a resume); the next
  // Render redraws everything for the new size.
  void Invalidate(TerminalSize size);
  // The bytes that hand the terminal back: scroll region reset, cursor
  // shown, and the cursor placed where the model's cursor is, so the shell
  // continues below the text.
  std::string Restore() const;

 private:
  // Filled in by the renderer's implementation.
  TerminalSize size_;
};

}  // namespace grolk
