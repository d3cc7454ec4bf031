// Tests of the renderer, checked by a small terminal interpreter at many sizes.
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "vt_screen.h"

namespace grolk {
namespace {

using Operation = std::function<void(ScreenModel&)>;

// A model, the renderer that draws it, and a terminal fed with every byte
// the renderer sends.
class RenderedScreen {
 public:
  explicit RenderedScreen(TerminalSize size)
      : size_(size), renderer_(size), terminal_(size.rows, size.columns) {}

  // Renders the model, feeds the bytes to the terminal and returns them.
  std::string Render() {
    // The renderer sends only what changed since its last frame, so every frame must reach the
    // terminal, in order, or the two drift apart.
    std::string bytes = renderer_.Render(model);
    terminal_.Feed(bytes);
    return bytes;
  }

  // A resize to a terminal whose contents, cursor and scroll region are
  // anything but what the renderer last drew.
  void Resize(TerminalSize size) {
    size_ = size;
    // The renderer must forget its last frame here, since the terminal that replaces the old one
    // shares nothing with it.
    renderer_.Invalidate(size);
    // The '#' fill exposes any cell that the next frame fails to redraw or clear; a blank terminal
    // would hide it.
    terminal_ = grolk::testing::VtScreen(size.rows, size.columns, '#');
  }

  // Only returns the bytes: the terminal here is not fed with them and stays as the last Render
  // left it.
  std::string HandBack() const { return renderer_.HandBack(); }

  // Whether the terminal shows the model's top-left corner, blanks beyond
  // it, and the model's cursor (clipped to the screen), without ever
  // having wrapped a line or been sent anything it does not understand.
  ::testing::AssertionResult TerminalShowsModel() const {
    const std::string difference = grolk::testing::DifferenceFromModel(terminal_, model);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
  }

  // Tests change the model directly. Nothing reaches the terminal until Render, so several changes
  // can be gathered into one frame.
  ScreenModel model;

 private:
  TerminalSize size_;
  TerminalRenderer renderer_;
  grolk::testing::VtScreen terminal_;
};

// On a fresh model 23 line ends bring the cursor to row 24, the lowest; each one after that
// scrolls.
void LineEnds(ScreenModel& model, int count) {
  for (int i = 0; i < count; ++i) model.LineEnd();
}

// "abc" fills row 3 and leaves the cursor on column 3 with the wrap pending. Only "d" carries it
// out: rows 1 to 3 move up by one, "abc" lands on row 2 and "d" starts row 3.
TEST(VtScreen, DefersTheWrapAtTheLastColumnAndScrollsOnlyItsRegion) {
  grolk::testing::VtScreen terminal(4, 3);
  terminal.Feed("top\x1b[1;3r\x1b[3;1Habc");
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 3}));
  EXPECT_EQ(terminal.wrap_count(), 0);
  terminal.Feed("d");
  EXPECT_EQ(terminal.wrap_count(), 1);
  EXPECT_EQ(terminal.At(1, 1), ' ');  // "top" scrolled out of rows 1-3
  EXPECT_EQ(terminal.At(2, 1), 'a');
  EXPECT_EQ(terminal.At(3, 1), 'd');
  EXPECT_TRUE(terminal.unsupported().empty());
}

// The region runs from row 1 to row 24 or the terminal's last row, whichever comes first: 24 for
// 25 and 40 rows, 20 for 20. The cursor is hidden because a new model starts with it hidden.
TEST(TerminalRenderer, FirstFrameSetsTheScrollRegionAndClears) {
  struct Case {
    TerminalSize size;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{25, 80}, "\x1b[?25l\x1b[1;24r\x1b[H\x1b[2J"},
      {{40, 100}, "\x1b[?25l\x1b[1;24r\x1b[H\x1b[2J"},
      {{20, 60}, "\x1b[?25l\x1b[1;20r\x1b[H\x1b[2J"},
      {{1, 30}, "\x1b[?25l\x1b[r\x1b[H\x1b[2J"},  // one row is no region at all
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size.rows);
    TerminalRenderer renderer(test.size);
    EXPECT_EQ(renderer.Render(ScreenModel{}), test.expected);
  }
}

TEST(TerminalRenderer, CheapChangesCostOnlyTheirBytes) {
  // `before` is drawn in a frame of its own, so `expected` holds only the bytes that `change`
  // costs.
  struct Case {
    const char* name;
    Operation before;
    Operation change;
    std::string expected;
  };
  const auto nothing = [](ScreenModel&) {};
  const auto text_on_row_24 = [](ScreenModel& model) {
    LineEnds(model, 23);
    model.Write("ab");
  };
  // Two scrolls need a single carriage return, since the second line feed already starts in column
  // 1. An erase steps back, writes a blank and steps back again. After column 80 a line end still
  // costs only "\r\n", because the carriage return drops the pending wrap; a further character has
  // to pay for that line end itself.
  const std::vector<Case> cases = {
      {"a typed character", [](ScreenModel& m) { m.Write("ab"); }, [](ScreenModel& m) { m.Write("c"); }, "c"},
      {"a line end", [](ScreenModel& m) { m.Write("ab"); }, [](ScreenModel& m) { m.LineEnd(); }, "\r\n"},
      {"a line end that scrolls", text_on_row_24, [](ScreenModel& m) { m.LineEnd(); }, "\r\n"},
      {"two scrolls in one frame", text_on_row_24, [](ScreenModel& m) { LineEnds(m, 2); }, "\r\n\n"},
      {"a clear",
       [](ScreenModel& m) {
         m.Write("hello");
         m.LineEnd();
       },
       [](ScreenModel& m) { m.Clear(); }, "\x1b[H\x1b[2J"},
      {"an erase back", [](ScreenModel& m) { m.Write("abc"); }, [](ScreenModel& m) { m.EraseBack(); },
       "\b \b"},
      {"showing the cursor", nothing, [](ScreenModel& m) { m.SetCursorVisible(true); }, "\x1b[?25h"},
      {"hiding the cursor", [](ScreenModel& m) { m.SetCursorVisible(true); },
       [](ScreenModel& m) { m.SetCursorVisible(false); }, "\x1b[?25l"},
      {"no change", [](ScreenModel& m) { m.Write("abc"); }, nothing, ""},
      // The terminal's cursor is left unknown by its last column, so it is
      // placed where the model's waits with its wrap pending.
      {"a character in column 80", [](ScreenModel& m) { m.Write(std::string(79, 'a')); },
       [](ScreenModel& m) { m.Write("b"); }, "b\x1b[1;80H"},
      {"a line end after column 80", [](ScreenModel& m) { m.Write(std::string(80, 'a')); },
       [](ScreenModel& m) { m.LineEnd(); }, "\r\n"},
      {"a character after column 80", [](ScreenModel& m) { m.Write(std::string(80, 'a')); },
       [](ScreenModel& m) { m.Write("b"); }, "\r\nb"},
      {"a line end after column 80 on row 24",
       [](ScreenModel& m) {
         // Row 24 is full and its wrap is pending, so the line end must scroll once, not once for
         // the wrap and again for itself.
         LineEnds(m, 23);
         m.Write(std::string(80, 'a'));
       },
       [](ScreenModel& m) { m.LineEnd(); }, "\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RenderedScreen screen({25, 80});
    test.before(screen.model);
    // This frame takes the setup bytes of the first drawing (region, home, clear) out of the
    // measured one.
    screen.Render();
    test.change(screen.model);
    EXPECT_EQ(screen.Render(), test.expected);
    // The expected bytes could themselves be wrong, so the terminal must also end up showing the
    // model.
    EXPECT_TRUE(screen.TerminalShowsModel());
  }
}

// Scrolling must cost no more than moving down: of the 60 line ends, the first 23 move the cursor
// and the other 37 scroll.
TEST(TerminalRenderer, TypingCostsOneBytePerCharacterAndTwoPerLineEnd) {
  for (const TerminalSize size : {TerminalSize{25, 80}, TerminalSize{40, 100}}) {
    RenderedScreen screen(size);
    // The first frame's setup bytes are left out of the count.
    screen.Render();
    std::size_t bytes = 0;
    std::size_t expected = 0;
    for (int line = 0; line < 60; ++line) {
      const std::string text(static_cast<std::size_t>(27 + line % 53), static_cast<char>('a' + line % 26));
      for (char c : text) {
        screen.model.Write(std::string(1, c));
        bytes += screen.Render().size();
      }
      screen.model.LineEnd();
      bytes += screen.Render().size();
      expected += text.size() + 2;
    }
    EXPECT_EQ(bytes, expected) << size.columns << " columns";
    EXPECT_TRUE(screen.TerminalShowsModel());
  }
}

// Resetting the region also sends the cursor home, so the cursor has to be placed after it.
TEST(TerminalRenderer, HandBackResetsTheRegionShowsTheCursorAndLeavesItBelowTheText) {
  RenderedScreen full({25, 80});
  full.model.Write("ab");
  full.model.LineEnd();
  full.Render();
  // The line end already left the cursor on an empty row 2, so placing it there is enough.
  EXPECT_EQ(full.HandBack(), "\x1b[r\x1b[?25h\x1b[2H");

  RenderedScreen small({20, 60});
  LineEnds(small.model, 23);
  small.model.Write(std::string(69, 'x'));
  small.Render();
  // The model's cursor is on row 24, which this terminal lacks, so it is clipped to row 20. That
  // row holds text, and the line feed scrolls the whole screen to free a row below it.
  EXPECT_EQ(small.HandBack(), "\x1b[r\x1b[?25h\x1b[20H\r\n");

  RenderedScreen filled({25, 80});
  filled.model.Write(std::string(80, 'x'));
  filled.Render();
  // The text fills row 1 and the cursor still belongs to that row, so a line end is needed to get
  // below it.
  EXPECT_EQ(filled.HandBack(), "\x1b[r\x1b[?25h\x1b[H\r\n");
}

// "abc" fills row 2 of a terminal three columns wide and leaves a wrap pending. The last case
// moves the cursor to where it already stands, which must still drop the wrap.
TEST(VtScreen, CarriageReturnLineFeedBackspaceAndCursorMovesEndAPendingWrap) {
  struct Case {
    const char* bytes;
    ScreenPosition cursor;
  };
  const Case cases[] = {
      {"\r", {2, 1}}, {"\n", {3, 3}}, {"\b", {2, 2}}, {"\x1b[2;3H", {2, 3}},
  };
  for (const Case& test : cases) {
    // PrintToString escapes the control bytes, which would otherwise garble the failure message.
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    grolk::testing::VtScreen terminal(4, 3);
    terminal.Feed("\x1b[2Habc");
    terminal.Feed(test.bytes);
    EXPECT_EQ(terminal.cursor(), test.cursor);
    terminal.Feed("d");  // lands on the row the cursor is on: no wrap
    EXPECT_EQ(terminal.wrap_count(), 0);
  }
}

class TerminalRendererAtSize : public ::testing::TestWithParam<TerminalSize> {};

// Steps build on each other: the model is never replaced, and each step is drawn as one frame on
// top of the last.
TEST_P(TerminalRendererAtSize, TerminalFollowsScriptedOperations) {
  const std::vector<Operation> script = {
      [](ScreenModel& m) { m.Write("Hello"); },
      [](ScreenModel& m) { m.LineEnd(); },
      [](ScreenModel& m) { m.Write(std::string(80, 'a')); },  // exactly to column 80
      [](ScreenModel& m) { m.Write(std::string(85, 'b')); },  // past column 80
      // Back across a row.
      [](ScreenModel& m) {
        // The 85 b's left five on the last row, so seven erases empty it and carry on into the row
        // above.
        for (int i = 0; i < 7; ++i) m.EraseBack();
      },
      [](ScreenModel& m) {
        for (int i = 0; i < 30; ++i) {
          m.Write("line " + std::to_string(i));
          m.LineEnd();
        }
      },
      [](ScreenModel& m) { m.Write(std::string(80, 'c')); },  // wraps on row 24, scrolling
      [](ScreenModel& m) { LineEnds(m, 30); },                // more scrolls than the region has rows
      [](ScreenModel& m) {
        // All in one frame: 23 of the line ends reach row 24 and three scroll, so "after" leaves
        // the screen without ever having been drawn.
        m.Clear();
        m.Write("after");
        LineEnds(m, 26);
        m.Write("x");
      },
      [](ScreenModel& m) {
        m.SetCursorVisible(true);
        m.Write("? 35");
      },
      [](ScreenModel& m) { m.EraseBack(); },
      [](ScreenModel& m) {
        m.LineEnd();
        m.SetCursorVisible(false);
      },
      [](ScreenModel& m) { m.Clear(); },
  };
  RenderedScreen screen(GetParam());
  for (std::size_t step = 0; step < script.size(); ++step) {
    script[step](screen.model);
    screen.Render();
    ASSERT_TRUE(screen.TerminalShowsModel()) << "after step " << step;
  }
  // Then characters typed one to a frame, lines running past column 80.
  for (int i = 0; i < 2000; ++i) {
    screen.model.Write(std::string(1, static_cast<char>('A' + i % 26)));
    // A line end after every 83 characters makes each line fill a row and run three characters
    // into the next, so column 80 and the wrap after it each get a frame of their own. The 24 such
    // lines take 48 rows, enough to scroll.
    if (i % 83 == 82) screen.model.LineEnd();
    screen.Render();
    ASSERT_TRUE(screen.TerminalShowsModel()) << "after character " << i;
  }
}

std::string RandomText(std::mt19937& random, int longest) {
  std::uniform_int_distribution<int> length(1, longest);
  std::uniform_int_distribution<int> character(' ' - 8, '~');  // spaces more often
  std::string text(static_cast<std::size_t>(length(random)), ' ');
  // Values 24 to 31 are raised to 32, so a space has 9 chances in 103 and any other character 1.
  for (char& c : text) c = static_cast<char>(std::max(character(random), static_cast<int>(' ')));
  return text;
}

void RandomOperation(std::mt19937& random, ScreenModel& model) {
  // Out of 100: 45 short writes, 13 long ones, 22 line ends, 13 erases, 5 cursor switches and 2
  // clears. Clears are rare so that the screen has time to fill and scroll between them.
  const int kind = std::uniform_int_distribution<int>(0, 99)(random);
  if (kind < 45) {
    model.Write(RandomText(random, 3));
  } else if (kind < 58) {
    // Up to 100 characters, enough to run past column 80 from anywhere in a row.
    model.Write(RandomText(random, 100));
  } else if (kind < 80) {
    model.LineEnd();
  } else if (kind < 93) {
    model.EraseBack();
  } else if (kind < 98) {
    model.SetCursorVisible(!model.cursor_visible());
  } else {
    model.Clear();
  }
}

TEST_P(TerminalRendererAtSize, TerminalFollowsRandomOperations) {
  // Seeding from the size, 25080 for 25 rows of 80 columns, gives each size its own sequence, the
  // same on every run.
  std::mt19937 random(static_cast<unsigned>(GetParam().rows * 1000 + GetParam().columns));
  RenderedScreen screen(GetParam());
  for (int step = 0; step < 4000; ++step) {
    RandomOperation(random, screen.model);
    // Some frames gather several operations, as a slow terminal would.
    if (random() % 4 == 0) continue;
    // The comparison makes sense only right after a render; in the skipped steps the terminal lags
    // behind the model.
    screen.Render();
    ASSERT_TRUE(screen.TerminalShowsModel()) << "after step " << step;
  }
}

// The heights lie above, at and below the 24 rows of the model, down to a single row that can have
// no scroll region; the widths lie on both sides of 80 columns.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalRendererAtSize,
                         ::testing::Values(TerminalSize{25, 80}, TerminalSize{40, 100}, TerminalSize{20, 60},
                                           TerminalSize{10, 80}, TerminalSize{24, 80}, TerminalSize{1, 30}),
                         [](const ::testing::TestParamInfo<TerminalSize>& size_info) {
                           // Test names may hold only letters, digits and underscores, hence
                           // "80x25", with the columns first.
                           return std::to_string(size_info.param.columns) + "x" +
                                  std::to_string(size_info.param.rows);
                         });

TEST(TerminalRenderer, RedrawsEverythingAfterAResize) {
  std::mt19937 random(7);
  RenderedScreen screen({25, 80});
  for (const TerminalSize size :
       {TerminalSize{20, 60}, TerminalSize{40, 100}, TerminalSize{10, 80}, TerminalSize{25, 80}}) {
    // The 300 operations are drawn as one frame, which must cope with many scrolls and perhaps
    // clears at once.
    for (int step = 0; step < 300; ++step) RandomOperation(random, screen.model);
    screen.Render();
    screen.Resize(size);
    // The model has not changed since the last frame, so whatever is drawn here comes from the
    // invalidation alone.
    screen.Render();
    ASSERT_TRUE(screen.TerminalShowsModel()) << size.columns << "x" << size.rows;
  }
}

}  // namespace
}  // namespace grolk
