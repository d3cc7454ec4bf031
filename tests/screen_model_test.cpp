// Tests of the screen model: writing, wrapping, line ends, scrolling, erasing.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace grolk {
namespace {

// Drives a fresh screen model in each test through writes, line ends, erases and clears, then
// compares its row text, cursor and counters. Rows and columns count from 1. Text and scrolling
// use rows 1 to 24, and row 25 stays out of the scroll. Filling column 80 does not move the cursor
// on: the wrap stays pending until the next operation settles it, and several tests turn on that
// state.
TEST(ScreenModel, StartsBlankWithTheCursorHomeAndHidden) {
  ScreenModel screen;
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
  EXPECT_FALSE(screen.cursor_visible());
  for (int row = 1; row <= ScreenModel::Rows; ++row) EXPECT_EQ(screen.RowText(row), "");
}

TEST(ScreenModel, TextPastColumn80ContinuesOnTheNextRow) {
  ScreenModel screen;
  screen.Write(std::string(79, 'a'));
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 80}));
  screen.Write("bc");
  EXPECT_EQ(screen.RowText(1), std::string(79, 'a') + "b");
  EXPECT_EQ(screen.RowText(2), "c");
  EXPECT_EQ(screen.cursor(), (ScreenPosition{2, 2}));
}

TEST(ScreenModel, TextEndingInColumn80LeavesTheWrapPending) {
  ScreenModel screen;
  screen.Write(std::string(80, 'a'));
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 80}));
  EXPECT_TRUE(screen.wrap_pending());
  // The line end uses up the pending wrap, so the cursor goes down one row, not two.
  screen.LineEnd();  // no empty row in between
  EXPECT_EQ(screen.cursor(), (ScreenPosition{2, 1}));
  EXPECT_FALSE(screen.wrap_pending());
  screen.Write(std::string(80, 'b'));
  screen.Write("c");  // a further character continues on the next row
  EXPECT_EQ(screen.RowText(2), std::string(80, 'b'));
  EXPECT_EQ(screen.RowText(3), "c");
  EXPECT_EQ(screen.cursor(), (ScreenPosition{3, 2}));
}

TEST(ScreenModel, PendingWrapOnRow24ScrollsOnlyWhenTheTextGoesOn) {
  for (const bool with_line_end : {false, true}) {
    ScreenModel screen;
    // 23 line ends take the cursor from row 1 to row 24 without scrolling.
    for (int row = 1; row < ScreenModel::TextRows; ++row) screen.LineEnd();
    screen.Write(std::string(80, 'x'));
    EXPECT_EQ(screen.scroll_count(), 0U);
    if (with_line_end) {
      screen.LineEnd();
    } else {
      screen.Write("y");
    }
    // Both branches scroll exactly once: a line end on a pending wrap must not scroll for the wrap
    // and again for itself.
    EXPECT_EQ(screen.scroll_count(), 1U);
    EXPECT_EQ(screen.RowText(23), std::string(80, 'x'));
    EXPECT_EQ(screen.RowText(24), with_line_end ? "" : "y");
  }
}

TEST(ScreenModel, EraseBackFromAPendingWrapBlanksColumn80) {
  ScreenModel screen;
  screen.Write(std::string(78, 'a') + "bc");
  // With the wrap pending, the cursor still stands on the last character written, so this erase
  // blanks "c" in place. The next one has to step back to column 79 before it blanks "b".
  screen.EraseBack();
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 80}));
  EXPECT_FALSE(screen.wrap_pending());
  EXPECT_EQ(screen.RowText(1), std::string(78, 'a') + "b");
  screen.EraseBack();
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 79}));
  EXPECT_EQ(screen.RowText(1), std::string(78, 'a'));
}

TEST(ScreenModel, LineEndOnRow24ScrollsRows1To24AndLeavesRow25Blank) {
  ScreenModel screen;
  for (int row = 1; row <= ScreenModel::TextRows; ++row) {
    screen.Write("line " + std::to_string(row));
    screen.LineEnd();
  }
  EXPECT_EQ(screen.scroll_count(), 1U);
  EXPECT_EQ(screen.RowText(1), "line 2");
  EXPECT_EQ(screen.RowText(23), "line 24");
  EXPECT_EQ(screen.RowText(24), "");
  EXPECT_EQ(screen.RowText(25), "");
  EXPECT_EQ(screen.cursor(), (ScreenPosition{24, 1}));
}

TEST(ScreenModel, WrapOnRow24Scrolls) {
  ScreenModel screen;
  for (int row = 1; row < ScreenModel::TextRows; ++row) screen.LineEnd();
  screen.Write(std::string(81, 'x'));
  EXPECT_EQ(screen.RowText(23), std::string(80, 'x'));
  EXPECT_EQ(screen.RowText(24), "x");
  EXPECT_EQ(screen.RowText(25), "");
}

TEST(ScreenModel, EraseBackCrossesRowsAndStopsAtHome) {
  ScreenModel screen;
  // The 81st character lands in row 2, column 1. The first erase removes it, and the second
  // crosses back to row 1 and blanks column 80, leaving 79 characters.
  screen.Write(std::string(81, 'x'));
  screen.EraseBack();
  screen.EraseBack();
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 80}));
  EXPECT_EQ(screen.RowText(1), std::string(79, 'x'));
  EXPECT_EQ(screen.RowText(2), "");
  // Only 79 characters are left, so the last 21 erases run at home and must change nothing.
  for (int i = 0; i < 100; ++i) screen.EraseBack();
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
  EXPECT_EQ(screen.RowText(1), "");
}

TEST(ScreenModel, ClearBlanksEverythingAndCountsIt) {
  ScreenModel screen;
  screen.Write("hello");
  screen.LineEnd();
  screen.Clear();
  EXPECT_EQ(screen.RowText(1), "");
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
  EXPECT_EQ(screen.clear_count(), 1U);
}

TEST(ScreenModel, ChangedSinceNarrowsToTheCellOrTheRowBeingTyped) {
  ScreenModel screen;
  screen.Write("ab");
  // A revision marks a moment; ChangedSince reports the area touched after it, so the same mark
  // can be asked about again as more changes follow.
  const std::uint64_t typed = screen.revision();
  using Area = std::array<int, 4>;
  const auto changed_since = [&](std::uint64_t since) {
    const ScreenArea area = screen.ChangedSince(since);
    return Area{area.first_row, area.last_row, area.first_column, area.last_column};
  };
  const ScreenArea nothing = screen.ChangedSince(typed);
  // An empty area is one whose first row lies after its last.
  EXPECT_GT(nothing.first_row, nothing.last_row) << "nothing changed";
  screen.Write("c");
  EXPECT_EQ(changed_since(typed), (Area{1, 1, 3, 3})) << "one character typed";
  screen.Write("d");
  // The area is a bound, not an exact list: only columns 3 and 4 changed, but a second change
  // widens it to the whole row.
  EXPECT_EQ(changed_since(typed), (Area{1, 1, 1, ScreenModel::Columns})) << "two characters along the row";
  screen.LineEnd();
  screen.Write("e");
  // Changes in more than one row widen it again, to the full screen including row 25.
  EXPECT_EQ(changed_since(typed), (Area{1, ScreenModel::Rows, 1, ScreenModel::Columns})) << "changes in two rows";
  const std::uint64_t second_row = screen.revision();
  screen.EraseBack();
  EXPECT_EQ(changed_since(second_row), (Area{2, 2, 1, 1})) << "an erase changes one cell";
  // The erase put the cursor back at row 2, column 1, so these 80 characters fill that row exactly
  // and leave the wrap pending.
  screen.Write(std::string(80, 'f'));
  const std::uint64_t wrap_pending = screen.revision();
  screen.Clear();
  EXPECT_EQ(changed_since(wrap_pending), (Area{1, ScreenModel::Rows, 1, ScreenModel::Columns}))
      << "a clear changes every cell";
  // From home, 23 of these line ends reach row 24 and the last one scrolls, so the cursor ends at
  // the start of row 24.
  for (int row = 0; row < ScreenModel::TextRows; ++row) screen.LineEnd();
  const std::uint64_t at_bottom = screen.revision();
  screen.Write(std::string(80, 'g'));
  const std::uint64_t row_full = screen.revision();
  // This single character reports the full screen, unlike the "c" above, because its wrap on row
  // 24 moves the other text rows as well.
  screen.Write("h");
  EXPECT_EQ(changed_since(row_full), (Area{1, ScreenModel::Rows, 1, ScreenModel::Columns}))
      << "a character past column 80 scrolls";
  EXPECT_EQ(changed_since(at_bottom), (Area{1, ScreenModel::Rows, 1, ScreenModel::Columns}));
}

TEST(ScreenModel, ControlCharactersAreShownAsOneCellEach) {
  ScreenModel screen;
  // A tab takes one cell too and does not advance to a tab stop, so the column always matches the
  // number of characters written.
  screen.Write("a\tb\x1b");
  EXPECT_EQ(screen.RowText(1), "a?b?");
}

}  // namespace
}  // namespace grolk
