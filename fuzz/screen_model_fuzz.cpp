// The screen model driven by any stream of console operations: the cursor
// stays in the text rows 1–24, row 25 stays blank, every cell stays
// printable, and each operation moves the cursor exactly as far as it says.
//
// Input script: an operation byte, then for a write a length byte and that
// many bytes of text (any bytes, control characters included).

#include <cstdint>
#include <string_view>

#include "console/screen_model.h"
#include "fuzz_support.h"

namespace grolk::fuzzing {
namespace {

// The cursor as a count of cells from row 1, column 1, counting every scroll
// as one more row so that writes and line ends only ever move it forward. A
// pending wrap stands one cell past column 80.
std::int64_t CellsFromTop(const ScreenModel& screen) {
  const ScreenPosition cursor = screen.cursor();
  const auto rows_passed = static_cast<std::int64_t>(screen.scroll_count()) + cursor.row - 1;
  return rows_passed * ScreenModel::Columns + cursor.column - 1 + (screen.wrap_pending() ? 1 : 0);
}

void CheckScreen(const ScreenModel& screen) {
  const ScreenPosition cursor = screen.cursor();
  Require(cursor.row >= 1 && cursor.row <= ScreenModel::TextRows, "the cursor stays in rows 1-24");
  Require(cursor.column >= 1 && cursor.column <= ScreenModel::Columns, "the cursor stays in columns 1-80");
  Require(!screen.wrap_pending() || cursor.column == ScreenModel::Columns, "a wrap is pending only in column 80");
  for (int column = 1; column <= ScreenModel::Columns; ++column) {
    Require(screen.At(ScreenModel::Rows, column) == ' ', "row 25 stays blank");
  }
}

void CheckAllCellsPrintable(const ScreenModel& screen) {
  for (int row = 1; row <= ScreenModel::Rows; ++row) {
    for (int column = 1; column <= ScreenModel::Columns; ++column) {
      const char cell = screen.At(row, column);
      Require(cell >= ' ' && cell <= '~', "every cell holds a printable character");
    }
  }
}

void Clear(ScreenModel& screen) {
  const auto clears = screen.clear_count();
  screen.Clear();
  Require(screen.cursor() == ScreenPosition{1, 1}, "a clear puts the cursor at the top left");
  Require(screen.clear_count() == clears + 1, "a clear is counted");
  for (int row = 1; row <= ScreenModel::Rows; ++row) Require(screen.RowText(row).empty(), "a clear blanks every row");
}

void Write(ScreenModel& screen, std::string_view text) {
  const std::int64_t before = CellsFromTop(screen);
  screen.Write(text);
  Require(CellsFromTop(screen) == before + static_cast<std::int64_t>(text.size()),
          "a write advances the cursor one cell per character");
}

void LineEnd(ScreenModel& screen) {
  const ScreenPosition before = screen.cursor();
  const auto scrolls = screen.scroll_count();
  screen.LineEnd();
  const bool scrolled = before.row == ScreenModel::TextRows;
  const ScreenPosition expected{scrolled ? before.row : before.row + 1, 1};
  Require(screen.cursor() == expected, "a line end goes to column 1 of the next row");
  Require(screen.scroll_count() == scrolls + (scrolled ? 1 : 0), "a line end on row 24 scrolls once");
}

void EraseBack(ScreenModel& screen) {
  const ScreenPosition before = screen.cursor();
  const std::int64_t cells_before = CellsFromTop(screen);
  screen.EraseBack();
  if (before == ScreenPosition{1, 1}) {
    Require(screen.cursor() == before, "erasing at the top left does nothing");
    return;
  }
  Require(CellsFromTop(screen) == cells_before - 1, "erasing steps back one cell");
  Require(screen.At(screen.cursor().row, screen.cursor().column) == ' ', "erasing blanks the cell");
  Require(!screen.wrap_pending(), "erasing ends a pending wrap");
}

void RunScript(ScriptReader script) {
  ScreenModel screen;
  while (!script.AtEnd()) {
    switch (script.TakeByte() % 5) {
      case 0:
        Clear(screen);
        break;
      case 1:
        Write(screen, script.TakeBytes(script.TakeByte()));
        break;
      case 2:
        LineEnd(screen);
        break;
      case 3:
        EraseBack(screen);
        break;
      default:
        screen.SetCursorVisible((script.TakeByte() & 1) != 0);
        break;
    }
    CheckScreen(screen);
  }
  CheckAllCellsPrintable(screen);
}

}  // namespace
}  // namespace grolk::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  grolk::fuzzing::RunScript(grolk::fuzzing::ScriptReader(data, size));
  return 0;
}
