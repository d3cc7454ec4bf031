// The 80x25 screen model: cells, cursor and its pending wrap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace grolk {

// A cell position on the screen, 1-based like the console it models.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

// Rows `first_row` to `last_row`, columns `first_column` to `last_column`
// of the screen; empty when `first_row` > `last_row`.
struct ScreenArea {
  int first_row = 1;
  int last_row = 0;
  int first_column = 1;
  int last_column = 0;
};

// The 80×25 text screen: the cells, the cursor and its visibility. Text is
// written and scrolled in rows 1–24; row 25 is only ever blank.
class alignas(64) ScreenModel {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  static constexpr int TextRows = 24;
  static constexpr ScreenArea WholeScreen{1, Rows, 1, Columns};

  ScreenModel();

  // Blanks every row and puts the cursor at row 1, column 1.
  void Clear();
  // Writes printable characters at the cursor. A character written in
  // column 80 leaves the cursor there with the wrap pending, as a
  // terminal's autowrap does: only a further character continues in
  // column 1 of the next row, scrolling at row 24.
  void Write(std::string_view text);
  // Moves the cursor to column 1 of the next row, scrolling at row 24; a
  // pending wrap adds no row of its own.
  void LineEnd();
  // Blanks the last character written and steps the cursor back onto its
  // cell: with a pending wrap the cell under the cursor, else the one to
  // the left (column 80 of the row above at column 1). Does nothing at
  // row 1, column 1.
  void EraseBack();
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }

  char At(int row, int column) const { return RowCells(row)[static_cast<std::size_t>(column - 1)]; }
  // The cells of one row, so that a renderer can compare whole rows.
  const std::array<char, Columns>& RowCells(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }
  // The text of one row, trailing blanks removed.
  std::string RowText(int row) const;
  ScreenPosition cursor() const { return cursor_; }
  // Whether the cursor stands in column 80 after a character written there.
  bool wrap_pending() const { return wrap_pending_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Changes whenever a cell changes (a write, an erase, a clear or a scroll).
  std::uint64_t revision() const { return revision_; }
  // The cells that may have changed since the model was at revision
  // `since`, so that a renderer compares only those: none while it is at
  // `since` still, the one cell written last when that is the only change
  // since (as when a character is typed), one row while every change since
  // has been in that row, else the whole screen.
  ScreenArea ChangedSince(std::uint64_t since) const;
  // Counters that let a renderer replay clears and scrolls cheaply.
  std::uint64_t clear_count() const { return clear_count_; }
  std::uint64_t scroll_count() const { return scroll_count_; }

 private:
  void ScrollUp();
  void AdvanceRow();
  char& CellAtCursor();
  void MarkAllRowsChanged();

  // Everything but the cells first, in the model's first cache line: a
  // typed character reads and changes all of it.
  std::uint64_t revision_ = 0;
  std::uint64_t changed_row_since_ = 0;
  std::uint64_t clear_count_ = 0;
  std::uint64_t scroll_count_ = 0;
  ScreenPosition cursor_;
  // The cell changed last.
  ScreenPosition last_changed_cell_;
  // The row that every change since revision changed_row_since_ has been
  // in; 0 after a change to every row, so that it is not 0 exactly while
  // the latest change was to one cell.
  int changed_row_ = 0;
  bool wrap_pending_ = false;
  bool cursor_visible_ = false;
  std::array<std::array<char, Columns>, Rows> cells_{};
};

}  // namespace grolk
