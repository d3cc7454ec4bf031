// The size of a terminal in character cells.
#pragma once

#include "console/screen_model.h"

namespace grolk {

// The size of the real terminal, in character cells.
struct TerminalSize {
  int rows = ScreenModel::Rows;
  int columns = ScreenModel::Columns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

}  // namespace grolk
