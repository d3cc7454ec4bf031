// The terminal renderer: the screen model diffed into ANSI bytes.
#include "console/terminal_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace grolk {

namespace {

constexpr std::string_view ClearSequence = "\x1b[H\x1b[2J";
constexpr std::string_view HideCursorSequence = "\x1b[?25l";
constexpr std::string_view ShowCursorSequence = "\x1b[?25h";
constexpr std::string_view ResetScrollRegionSequence = "\x1b[r";

// A terminal that reports no size at all is drawn as if it had one cell,
// so that every position the renderer computes stays on the screen.
TerminalSize AtLeastOneCell(TerminalSize size) {
  return {std::max(size.rows, 1), std::max(size.columns, 1)};
}

// ESC[row;columnH, with the parameters that equal their default of 1 left out.
std::string CursorPositionSequence(ScreenPosition position) {
  std::string sequence = "\x1b[";
  if (position != ScreenPosition{1, 1}) sequence += std::to_string(position.row);
  if (position.column != 1) {
    sequence += ';';
    sequence += std::to_string(position.column);
  }
  sequence += 'H';
  return sequence;
}

std::size_t Index(int one_based) {
  return static_cast<std::size_t>(one_based - 1);
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalSize size) : size_(AtLeastOneCell(size)) {
  UpdateHandBack({1, 1});
}

std::string TerminalRenderer::Render(const ScreenModel& screen) {
  std::string out;
  // Hidden before anything moves and shown only once the cursor is in
  // place, so the cursor never flickers across the screen.
  if (!screen.cursor_visible() && cursor_shown_ != false) {
    out += HideCursorSequence;
    cursor_shown_ = false;
  }
  AppendClearOrScrolls(screen, out);
  AppendChangedCells(screen, out);
  AppendCursorMove(VisibleCursor(screen.cursor()), out);
  if (screen.cursor_visible() && cursor_shown_ != true) {
    out += ShowCursorSequence;
    cursor_shown_ = true;
  }
  UpdateHandBack(screen.cursor());
  return out;
}

[[gnu::hot]] bool TerminalRenderer::TypesInPlace(const ScreenModel& screen) const {
  const ScreenPosition cursor = screen.cursor();
  return !redraw_needed_ && compared_revision_ == screen.revision() && clear_count_ == screen.clear_count() &&
         scroll_count_ == screen.scroll_count() && cursor_shown_ == screen.cursor_visible() &&
         !screen.wrap_pending() && terminal_cursor_ == cursor && cursor.row <= VisibleRows() &&
         cursor.column < VisibleColumns() && hand_back_line_end_ && hand_back_row_ == cursor.row;
}

[[gnu::hot]] char TerminalRenderer::Typed(const ScreenModel& screen, ScreenPosition position) {
  const char cell = screen.At(position.row, position.column);
  shown_[Index(position.row)][Index(position.column)] = cell;
  terminal_cursor_ = ScreenPosition{position.row, position.column + 1};
  compared_revision_ = screen.revision();
  return cell;
}

void TerminalRenderer::Invalidate(TerminalSize size) {
  size_ = AtLeastOneCell(size);
  terminal_cursor_.reset();
  cursor_shown_.reset();
  redraw_needed_ = true;
  compared_revision_.reset();
}

void TerminalRenderer::UpdateHandBack(ScreenPosition cursor) {
  const int row = VisibleCursor(cursor).row;
  // Mid-row, and after text that ends in column 80 (the wrap pending), the
  // shell continues on the row below; column 1 of the cursor's row and a
  // line end get there on a terminal of any width.
  const bool line_end = cursor.column != 1;
  if (!hand_back_bytes_.empty() && row == hand_back_row_ && line_end == hand_back_line_end_) return;
  hand_back_row_ = row;
  hand_back_line_end_ = line_end;
  hand_back_bytes_.assign(ResetScrollRegionSequence);
  hand_back_bytes_ += ShowCursorSequence;
  hand_back_bytes_ += CursorPositionSequence({row, 1});
  if (line_end) hand_back_bytes_ += "\r\n";
  ++hand_back_revision_;
}

int TerminalRenderer::ScrollBottom() const {
  return std::min(size_.rows, ScreenModel::TextRows);
}

ScreenPosition TerminalRenderer::VisibleCursor(ScreenPosition cursor) const {
  return {std::min(cursor.row, VisibleRows()), std::min(cursor.column, VisibleColumns())};
}

bool TerminalRenderer::LineFeedMovesDown(int row) const {
  // At the bottom margin a line feed scrolls instead, and on the
  // terminal's last row it does nothing.
  return row != ScrollBottom() && row < size_.rows;
}

void TerminalRenderer::AppendClearOrScrolls(const ScreenModel& screen, std::string& out) {
  if (redraw_needed_) {
    AppendScrollRegion(out);
    AppendClear(out);
    redraw_needed_ = false;
  } else if (screen.clear_count() != clear_count_) {
    // Whatever scrolled before or after the clear is drawn from blank.
    AppendClear(out);
  } else if (screen.scroll_count() > scroll_count_) {
    AppendScrolls(screen.scroll_count() - scroll_count_, out);
  }
  clear_count_ = screen.clear_count();
  scroll_count_ = screen.scroll_count();
}

void TerminalRenderer::AppendScrollRegion(std::string& out) {
  const int bottom = ScrollBottom();
  if (bottom >= 2) {
    out += "\x1b[1;";
    out += std::to_string(bottom);
    out += 'r';
  } else {
    // A region needs two rows; a one-row terminal keeps its whole screen,
    // that one row, as the region.
    out += ResetScrollRegionSequence;
  }
  terminal_cursor_ = ScreenPosition{1, 1};
}

void TerminalRenderer::AppendClear(std::string& out) {
  out += ClearSequence;
  Row blank;
  blank.fill(' ');
  shown_.fill(blank);
  terminal_cursor_ = ScreenPosition{1, 1};
}

void TerminalRenderer::AppendScrolls(std::uint64_t count, std::string& out) {
  const int bottom = ScrollBottom();
  // Scrolling by the region's height or more leaves it blank either way.
  const int lines = static_cast<int>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(bottom)));
  AppendCursorMove({bottom, 1}, out);
  out.append(static_cast<std::size_t>(lines), '\n');
  const auto region_end = shown_.begin() + bottom;
  std::move(shown_.begin() + lines, region_end, shown_.begin());
  for (auto row = region_end - lines; row != region_end; ++row) row->fill(' ');
}

void TerminalRenderer::AppendChangedCells(const ScreenModel& screen, std::string& out) {
  // Most frames change one cell: comparing only the cells changed since the
  // last frame keeps a frame cheap at one character every 300 µs.
  const ScreenArea area = compared_revision_ ? screen.ChangedSince(*compared_revision_) : ScreenModel::WholeScreen;
  compared_revision_ = screen.revision();
  const int last_row = std::min(area.last_row, VisibleRows());
  const int last_column = std::min(area.last_column, VisibleColumns());
  if (area.first_column > last_column) return;
  for (int row = area.first_row; row <= last_row; ++row) {
    const Row& shown_row = shown_[Index(row)];
    const auto& wanted_row = screen.RowCells(row);
    const auto wanted_end = wanted_row.begin() + last_column;
    // The first cell from `from` on that the terminal does not show yet.
    const auto next_difference = [&](auto from) {
      return std::mismatch(from, wanted_end, shown_row.begin() + (from - wanted_row.begin())).first;
    };
    for (auto wanted = next_difference(wanted_row.begin() + Index(area.first_column)); wanted != wanted_end;
         wanted = next_difference(wanted + 1)) {
      const int column = static_cast<int>(wanted - wanted_row.begin()) + 1;
      AppendCursorMove({row, column}, out);
      AppendCell({row, column}, *wanted, out);
    }
  }
}

void TerminalRenderer::AppendCell(ScreenPosition position, char cell, std::string& out) {
  out += cell;
  shown_[Index(position.row)][Index(position.column)] = cell;
  if (position.column == size_.columns) {
    terminal_cursor_.reset();
  } else {
    terminal_cursor_ = ScreenPosition{position.row, position.column + 1};
  }
}

void TerminalRenderer::AppendCursorMove(ScreenPosition target, std::string& out) {
  if (terminal_cursor_ == target) return;
  std::string best = CursorPositionSequence(target);
  if (terminal_cursor_) {
    const ScreenPosition here = *terminal_cursor_;
    // A line step, then along the row: forward by writing again the cells
    // the terminal already shows, backward by backspaces.
    const auto consider = [&](std::string_view step, ScreenPosition start) {
      if (start.row != target.row) return;
      const auto distance = static_cast<std::size_t>(std::abs(target.column - start.column));
      if (step.size() + distance >= best.size()) return;
      best.assign(step);
      if (target.column > start.column) {
        const Row& shown_row = shown_[Index(target.row)];
        best.append(shown_row.begin() + start.column - 1, shown_row.begin() + target.column - 1);
      } else {
        best.append(distance, '\b');
      }
    };
    consider("", here);
    consider("\r", {here.row, 1});
    if (LineFeedMovesDown(here.row)) consider("\r\n", {here.row + 1, 1});
  }
  out += best;
  terminal_cursor_ = target;
}

}  // namespace grolk
