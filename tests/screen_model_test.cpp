// Tests of the screen model: writing, wrapping, line ends, scrolling, erasing.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace grolk {
namespace {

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
    for (int row = 1; row < ScreenModel::TextRows; ++row) screen.LineEnd();
    screen.Write(std::string(80, 'x'));
    EXPECT_EQ(screen.scroll_count(), 0U);
    if (with_line_end) {
      screen.LineEnd();
    } else {
      screen.Write("y");
    }
    EXPECT_EQ(screen.scroll_count(), 1U);
    EXPECT_EQ(screen.RowText(23), std::string(80, 'x'));
    EXPECT_EQ(screen.RowText(24), with_line_end ? "" : "y");
  }
}

TEST(ScreenModel, EraseBackFromAPendingWrapBlanksColumn80) {
  ScreenModel screen;
  screen.Write(std::string(78, 'a') + "bc");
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
  screen.Write(std::string(81, 'x'));
  screen.EraseBack();
  screen.EraseBack();
  EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 80}));
  EXPECT_EQ(screen.RowText(1), std::string(79, 'x'));
  EXPECT_EQ(screen.RowText(2), "");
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

TEST(ScreenModel, RowsChangedSinceNarrowToTheOneRowBeingTyped) {
  ScreenModel screen;
  screen.Write("ab");
  const std::uint64_t typed = screen.revision();
  const auto rows_since = [&](std::uint64_t since) {
    const RowRange rows = screen.RowsChangedSince(since);
    return std::pair{rows.first, rows.last};
  };
  EXPECT_GT(rows_since(typed).first, rows_since(typed).second) << "nothing changed";
  screen.Write("c");
  EXPECT_EQ(rows_since(typed), std::pair(1, 1));
  screen.LineEnd();
  screen.Write("d");
  EXPECT_EQ(rows_since(typed), std::pair(1, ScreenModel::Rows)) << "changes in two rows";
  const std::uint64_t second_row = screen.revision();
  screen.Write("e");
  EXPECT_EQ(rows_since(second_row), std::pair(2, 2));
  screen.Clear();
  EXPECT_EQ(rows_since(second_row), std::pair(1, ScreenModel::Rows)) << "a clear changes every row";
}

TEST(ScreenModel, ControlCharactersAreShownAsOneCellEach) {
  ScreenModel screen;
  screen.Write("a\tb\x1b");
  EXPECT_EQ(screen.RowText(1), "a?b?");
}

}  // namespace
}  // namespace grolk
