// The terminal renderer: the screen model diffed into ANSI bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/screen_model.h"
#include "console/terminal_size.h"

namespace grolk {

// Turns the screen model into the bytes that make an ANSI terminal show it
// at its top-left corner. Keeps a copy of what the terminal shows, so that
// each call sends only what changed; clears and scrolls of the model are
// replayed as terminal clears and scrolls (rows 1–24 are the terminal's
// scroll region). On a terminal smaller than 80×25 the part that fits is
// drawn, and the terminal is never left to wrap a line on its own. Pure:
// no I/O happens here.
class alignas(64) TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalSize size = {});

  // The bytes that bring the terminal from what it shows to `screen`, which
  // is the same model at every call (after Invalidate, any model).
  std::string Render(const ScreenModel& screen);
  // Whether the next character written at `screen`'s cursor reaches the
  // terminal as its one byte and changes nothing else Render tracks: the
  // terminal shows `screen` as it is, with its cursor where the model's
  // is, and the character lands mid-row, short of the terminal's last
  // column, on a row whose hand-back stays as it is.
  bool TypesInPlace(const ScreenModel& screen) const;
  // The one byte that shows the character just written to `screen` at
  // `position`, where TypesInPlace held before it was written; the
  // terminal is taken to show it from now on.
  char Typed(const ScreenModel& screen, ScreenPosition position);
  // Forgets what the terminal shows (after a resize or a resume); the next
  // Render redraws everything for the new size.
  void Invalidate(TerminalSize size);
  // The bytes that hand the terminal back: scroll region reset, cursor
  // shown, and the cursor at column 1 of the row below the last text (where
  // the model's cursor is when that is at column 1 already), so that the
  // shell's next words start on a row of their own.
  const std::string& HandBack() const { return hand_back_bytes_; }
  // Changes whenever the bytes HandBack returns change: once a row at most,
  // not with every character typed along it.
  std::uint64_t hand_back_revision() const { return hand_back_revision_; }

 private:
  using Row = std::array<char, ScreenModel::Columns>;

  // The rows and columns of the model that fit on the terminal.
  int VisibleRows() const { return std::min(size_.rows, ScreenModel::Rows); }
  int VisibleColumns() const { return std::min(size_.columns, ScreenModel::Columns); }
  // The last row of the terminal's scroll region (the first is row 1).
  int ScrollBottom() const;
  // The model's cursor moved onto the visible part of the screen.
  ScreenPosition VisibleCursor(ScreenPosition cursor) const;
  // Whether a line feed on `row` moves the cursor down without scrolling.
  bool LineFeedMovesDown(int row) const;

  // Replays a first frame, a model clear or model scrolls.
  void AppendClearOrScrolls(const ScreenModel& screen, std::string& out);
  // Sets the scroll region, which homes the cursor.
  void AppendScrollRegion(std::string& out);
  // Blanks the terminal and homes its cursor.
  void AppendClear(std::string& out);
  // Scrolls the region up `count` lines by line feeds at its bottom.
  void AppendScrolls(std::uint64_t count, std::string& out);
  // Writes every visible cell where the model and the terminal differ.
  void AppendChangedCells(const ScreenModel& screen, std::string& out);
  // Writes one cell at the terminal's cursor, which must be at `position`.
  void AppendCell(ScreenPosition position, char cell, std::string& out);
  // Takes the terminal's cursor to `target` by the shortest known way.
  void AppendCursorMove(ScreenPosition target, std::string& out);
  // Makes HandBack's bytes fit the model's cursor `cursor`, if they do not.
  void UpdateHandBack(ScreenPosition cursor);

  // What a character typed in place reads and changes comes first, in the
  // renderer's first cache line; then what it shows, cell by cell.
  //
  // The model's revision that shown_ was last brought up to, so that only
  // the cells changed since are compared; none after Invalidate.
  std::optional<std::uint64_t> compared_revision_;
  std::uint64_t clear_count_ = 0;
  std::uint64_t scroll_count_ = 0;
  TerminalSize size_;
  // Where the terminal's cursor is; empty when unknown, as after a write
  // into the terminal's last column (terminals differ in where it goes).
  std::optional<ScreenPosition> terminal_cursor_;
  // What HandBack hands back: the terminal's row for the model's cursor at
  // the last Render, and whether a line end follows (the cursor not at
  // column 1); the bytes depend on nothing else, so they are rebuilt only
  // when these change.
  int hand_back_row_ = 0;
  // Whether the terminal shows its cursor; empty when unknown.
  std::optional<bool> cursor_shown_;
  bool redraw_needed_ = true;
  bool hand_back_line_end_ = false;
  // What the terminal shows in the model's 80×25 corner; only the visible
  // part of it is ever compared or drawn.
  std::array<Row, ScreenModel::Rows> shown_{};
  std::string hand_back_bytes_;
  std::uint64_t hand_back_revision_ = 0;
};

}  // namespace grolk
