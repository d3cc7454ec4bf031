// The size of a terminal in character cells.
#pragma once

namespace grolk {

// The size of the real terminal, in character cells; 25 rows of 80 columns
// where the terminal does not tell.
struct TerminalSize {
  int rows = 25;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

}  // namespace grolk
