// The console's screen: the screen model, drawn by the terminal renderer or
// written as plain text, and the bytes that hand the terminal back.
#include "console/console_screen.h"

namespace grolk {

ConsoleScreen::ConsoleScreen(Platform& platform)
    : platform_(platform),
      output_kind_(platform.output_kind()),
      renderer_(output_kind_ == OutputKind::Screen ? platform.Size() : TerminalSize{}) {}

void ConsoleScreen::Clear() {
  model_.Clear();
  Show("");
}

[[gnu::hot]] void ConsoleScreen::Write(std::string_view text, LineEnding ending) {
  // A character typed along a row the terminal shows as the model does
  // needs no diff: its cell is stored and its one byte sent.
  if (ending == LineEnding::None && text.size() == 1 && output_kind_ == OutputKind::Screen &&
      renderer_.TypesInPlace(model_)) {
    const ScreenPosition at = model_.cursor();
    model_.Write(text);
    const char byte = renderer_.Typed(model_, at);
    platform_.Write(std::string_view(&byte, 1));
    return;
  }
  WriteAndShow(text, ending);
}

// A write as the model takes it, shown by the renderer's diff or as plain text.
[[gnu::noinline]] void ConsoleScreen::WriteAndShow(std::string_view text, LineEnding ending) {
  const bool line_end = ending == LineEnding::End;
  if (text.empty() && !line_end) return;
  model_.Write(text);
  if (!line_end) {
    // A character is shown without a copy.
    Show(text);
    return;
  }
  model_.LineEnd();
  Show(std::string(text) + '\n');
}

void ConsoleScreen::EraseBack(std::size_t count) {
  std::string plain;
  for (std::size_t i = 0; i < count; ++i) {
    model_.EraseBack();
    plain += "\b \b";
  }
  Show(plain);
}

void ConsoleScreen::SetCursorVisible(bool visible) {
  if (model_.cursor_visible() == visible) return;
  model_.SetCursorVisible(visible);
  Show("");
}

void ConsoleScreen::Redraw() {
  if (output_kind_ != OutputKind::Screen || !drawn_) return;
  renderer_.Invalidate(platform_.Size());
  Show("");
}

void ConsoleScreen::SetKeyboardHandBack(std::string_view bytes) {
  keyboard_hand_back_ = bytes;
  UpdateHandBack();
}

// Shows the model after an operation: the operation's plain text ("" for a
// clear, "\n" for a line end), or the renderer's bytes for the model's
// changes, after the bytes that hand the terminal back whenever they change.
void ConsoleScreen::Show(std::string_view plain_text) {
  if (output_kind_ == OutputKind::PlainText) {
    if (!plain_text.empty()) platform_.Write(plain_text);
    return;
  }
  const std::string bytes = renderer_.Render(model_);
  drawn_ = true;
  if (hand_back_revision_ != renderer_.hand_back_revision()) UpdateHandBack();
  if (!bytes.empty()) platform_.Write(bytes);
}

// Hands the platform the bytes that hand the terminal back now: the
// renderer's for the screen, then the keyboard's.
void ConsoleScreen::UpdateHandBack() {
  // Plain text leaves the terminal as it was: there is nothing to hand back.
  if (output_kind_ == OutputKind::PlainText) return;
  hand_back_revision_ = renderer_.hand_back_revision();
  const std::string whole = renderer_.HandBack() + keyboard_hand_back_;
  platform_.SetHandBack({.whole = whole, .keyboard = keyboard_hand_back_});
}

}  // namespace grolk
