// Tests of the console's screen: the hand-back bytes it keeps the platform
// holding, and when it draws.
#include "console/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard_protocol.h"
#include "console/terminal_renderer.h"
#include "scripted_platform.h"
#include "seeded_poem.h"
#include "vt_screen.h"

namespace grolk {
namespace {

using testing::ScriptedPlatform;
using testing::SeededPoem;
using testing::VtScreen;

// The typing of the test below on a terminal of `size`.
void ExpectTypingSendsWhatTheDiffSends(TerminalSize size) {
  ScriptedPlatform platform;
  platform.size = size;
  ConsoleScreen screen(platform);
  ScreenModel model;
  TerminalRenderer renderer(size);
  VtScreen terminal(size.rows, size.columns);
  std::string sent;
  platform.on_write = [&](std::string_view bytes) { sent += bytes; };
  const auto expect_same = [&](const std::string& step) {
    const std::string diffed = renderer.Render(model);
    ASSERT_EQ(sent, diffed) << "after " << step;
    terminal.Feed(sent);
    sent.clear();
    ASSERT_EQ(testing::DifferenceFromModel(terminal, model), "") << "after " << step;
    ASSERT_EQ(platform.hand_back(), renderer.HandBack()) << "after " << step;
  };
  std::vector<std::string> lines = SeededPoem();
  lines.push_back(std::string(2 * ScreenModel::Columns + 7, 'w'));
  for (int pass = 0; pass < 4; ++pass) {
    for (const std::string& line : lines) {
      for (char c : line) {
        screen.Write(std::string(1, c), ConsoleScreen::LineEnding::None);
        model.Write(std::string(1, c));
        expect_same(std::string(1, c) + " in " + line);
      }
      if (pass == 2 && line.size() > 3) {
        screen.EraseBack(2);
        model.EraseBack();
        model.EraseBack();
        expect_same("an erasure");
        screen.SetCursorVisible(true);
        model.SetCursorVisible(true);
        expect_same("the cursor shown");
      }
      screen.Write("", ConsoleScreen::LineEnding::End);
      model.LineEnd();
      expect_same("the end of " + line);
    }
    screen.SetCursorVisible(false);
    model.SetCursorVisible(false);
    expect_same("the cursor hidden");
  }
}

// Types the seeded poem a character at a time, as the recital does, on a
// screen and, beside it, on a model drawn by the renderer's diff after each
// operation: every operation must send the same bytes both ways, and the
// terminal must show the model, and the platform hold the same hand-back.
// Run for passes enough to scroll many times, with a line long enough to
// wrap, erasures and the cursor shown midway, on a terminal of the screen's
// size, on one smaller, which shows the screen's top left corner, and on
// one larger.
TEST(ConsoleScreenTest, TypingSendsWhatTheRenderersDiffSends) {
  for (const TerminalSize size :
       {TerminalSize{}, TerminalSize{.rows = 20, .columns = 60}, TerminalSize{.rows = 30, .columns = 100}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    ExpectTypingSendsWhatTheDiffSends(size);
  }
}

TEST(ConsoleScreenTest, TheHandBackIsTheScreensThenTheKeyboardsAndFollowsBoth) {
  ScriptedPlatform platform;
  ConsoleScreen screen(platform);
  screen.Write("ab", ConsoleScreen::LineEnding::End);
  EXPECT_EQ(platform.hand_back(), "\x1b[r\x1b[?25h\x1b[2H");
  EXPECT_EQ(platform.keyboard_hand_back(), "");

  screen.SetKeyboardHandBack(KeyboardProtocolPop);
  EXPECT_EQ(platform.hand_back(), "\x1b[r\x1b[?25h\x1b[2H" + std::string(KeyboardProtocolPop));
  EXPECT_EQ(platform.keyboard_hand_back(), KeyboardProtocolPop);

  screen.Write("cd", ConsoleScreen::LineEnding::End);
  EXPECT_EQ(platform.hand_back(), "\x1b[r\x1b[?25h\x1b[3H" + std::string(KeyboardProtocolPop))
      << "the screen's part moves with the text, the keyboard's stays";
}

TEST(ConsoleScreenTest, PlainTextHandsNothingBackAndWritesEachChangesText) {
  ScriptedPlatform platform(OutputKind::PlainText);
  ConsoleScreen screen(platform);
  screen.Write("ab", ConsoleScreen::LineEnding::End);
  screen.Write("c", ConsoleScreen::LineEnding::None);
  screen.EraseBack(1);
  screen.SetKeyboardHandBack("");
  screen.Redraw();
  EXPECT_EQ(platform.plain_text(), "ab\nc\b \b");
  EXPECT_EQ(platform.hand_back(), "");
}

TEST(ConsoleScreenTest, RedrawsOnlyOnceSomethingIsDrawn) {
  ScriptedPlatform platform;
  ConsoleScreen screen(platform);
  screen.Redraw();
  EXPECT_FALSE(platform.written());
  screen.Write("ab", ConsoleScreen::LineEnding::None);
  std::string redrawn;
  platform.on_write = [&](std::string_view bytes) { redrawn += bytes; };
  screen.Redraw();
  EXPECT_NE(redrawn.find("\x1b[1;24r\x1b[H\x1b[2J"), std::string::npos) << "not a full redraw: " << redrawn;
  EXPECT_EQ(DifferenceFromModel(platform.terminal(), screen.model()), "");
}

}  // namespace
}  // namespace grolk
