// The 80x25 screen model: cells, cursor and its pending wrap.
#include "console/screen_model.h"

#include <algorithm>

namespace grolk {

namespace {

// Keeps the cells printable ASCII so that every cell is one terminal column.
char Printable(char c) {
  // Control characters and bytes above '~' become '?', so a newline takes a cell instead of ending
  // the row, and a two-byte UTF-8 letter fills two cells.
  return c >= ' ' && c <= '~' ? c : '?';
}

}  // namespace

ScreenModel::ScreenModel() {
  for (auto& row : cells_) row.fill(' ');
}

void ScreenModel::Clear() {
  for (auto& row : cells_) row.fill(' ');
  cursor_ = {1, 1};
  wrap_pending_ = false;
  MarkAllRowsChanged();
  ++clear_count_;
}

[[gnu::hot]] void ScreenModel::Write(std::string_view text) {
  for (char c : text) {
    if (wrap_pending_) AdvanceRow();
    CellAtCursor() = Printable(c);
    if (cursor_.column == Columns) {
      wrap_pending_ = true;
    } else {
      ++cursor_.column;
    }
  }
}

void ScreenModel::LineEnd() {
  AdvanceRow();
}

void ScreenModel::EraseBack() {
  if (wrap_pending_) {
    wrap_pending_ = false;
  } else if (cursor_.column > 1) {
    --cursor_.column;
  } else if (cursor_.row > 1) {
    --cursor_.row;
    cursor_.column = Columns;
  } else {
    // Nothing changes here, so the revision must stay as it is; CellAtCursor would raise it.
    return;
  }
  CellAtCursor() = ' ';
}

std::string ScreenModel::RowText(int row) const {
  const auto& cells = RowCells(row);
  std::string text(cells.begin(), cells.end());
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ScreenModel::AdvanceRow() {
  wrap_pending_ = false;
  cursor_.column = 1;
  if (cursor_.row >= TextRows) {
    ScrollUp();
    cursor_.row = TextRows;
  } else {
    ++cursor_.row;
  }
}

ScreenArea ScreenModel::ChangedSince(std::uint64_t since) const {
  if (since >= revision_) return {};
  // Tested before the single-cell case: after a clear or a scroll, last_changed_cell_ still names
  // an older cell.
  if (changed_row_ == 0) return WholeScreen;
  if (since + 1 == revision_) {
    const ScreenPosition cell = last_changed_cell_;
    return {cell.row, cell.row, cell.column, cell.column};
  }
  // If changes in row 3 took the revision from 10 to 13, changed_row_since_ is 10: asking since 10
  // gives row 3, since 9 the whole screen.
  if (since >= changed_row_since_) return {changed_row_, changed_row_, 1, Columns};
  return WholeScreen;
}

// The cell under the cursor, about to be changed.
[[gnu::hot]] char& ScreenModel::CellAtCursor() {
  if (cursor_.row != changed_row_) {
    changed_row_ = cursor_.row;
    changed_row_since_ = revision_;
  }
  ++revision_;
  last_changed_cell_ = cursor_;
  return cells_[static_cast<std::size_t>(cursor_.row - 1)][static_cast<std::size_t>(cursor_.column - 1)];
}

void ScreenModel::ScrollUp() {
  // Rows 2 to 24 move up to 1 to 23; row 25 is left out and stays blank.
  std::move(cells_.begin() + 1, cells_.begin() + TextRows, cells_.begin());
  cells_[TextRows - 1].fill(' ');
  MarkAllRowsChanged();
  ++scroll_count_;
}

void ScreenModel::MarkAllRowsChanged() {
  ++revision_;
  changed_row_ = 0;
}

}  // namespace grolk
