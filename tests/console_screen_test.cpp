// Tests of the console's screen: the hand-back bytes it keeps the platform
// holding, and when it draws.
#include "console/console_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard_protocol.h"
#include "scripted_platform.h"

namespace grolk {
namespace {

using testing::ScriptedPlatform;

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
