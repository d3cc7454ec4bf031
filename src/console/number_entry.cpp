// The number entry: "? ", an edited entry read key by key, its conversion
// with the texts of a refusal, and the break sequence.
#include "console/number_entry.h"

#include "console/number_conversion.h"
#include "console/program_exit.h"

namespace grolk {

namespace {

std::string_view MessageFor(NumberError error) {
  switch (error) {
    case NumberError::Overflow:
      return "Overflow";
    case NumberError::TypeMismatch:
      return "Type mismatch";
    case NumberError::None:
    case NumberError::RedoFromStart:
      break;
  }
  return "";
}

// Shows one edit of the entry line.
void ShowEdit(EntryTerminal& terminal, const EntryEdit& edit) {
  switch (edit.kind) {
    case EntryEdit::Kind::Echo:
      terminal.WriteText(edit.echo);
      return;
    case EntryEdit::Kind::Erase:
      terminal.EraseBack(edit.erased);
      return;
    case EntryEdit::Kind::Bell:
      terminal.Bell();
      return;
    case EntryEdit::Kind::Ignore:
    case EntryEdit::Kind::Enter:
    case EntryEdit::Kind::Break:
      return;
  }
}

}  // namespace

float NumberEntry::ReadNumber(EntryTerminal& terminal) const {
  for (;;) {
    terminal.WriteText("? ");
    const std::string entry = ReadEntry(terminal);
    terminal.WriteLine("");
    const NumberConversion result = ConvertNumber(entry);
    if (result.error == NumberError::None) return result.value;
    terminal.WriteLine("");
    if (const auto message = MessageFor(result.error); !message.empty()) terminal.WriteLine(message);
    terminal.WriteLine("Redo from start");
  }
}

// Reads keys with echo until Enter and returns the entry's text.
std::string NumberEntry::ReadEntry(EntryTerminal& terminal) const {
  terminal.SetCursorVisible(true);
  EntryEditor editor;
  for (;;) {
    const EntryEdit edit = editor.Apply(terminal.WaitKey());
    if (edit.kind == EntryEdit::Kind::Enter) break;
    if (edit.kind == EntryEdit::Kind::Break) RunBreakSequence(terminal);
    ShowEdit(terminal, edit);
  }
  terminal.SetCursorVisible(false);
  return editor.Text();
}

// Ctrl+C in the number entry: "*Break*", a last key, and the end.
void NumberEntry::RunBreakSequence(EntryTerminal& terminal) const {
  terminal.WriteText("*Break*");
  terminal.WriteLine("");
  terminal.WriteText("Hit any key to return to system");
  terminal.SetCursorVisible(false);
  terminal.DiscardKeysAfter(break_settle_time_);
  terminal.WaitKey();
  terminal.WriteLine("");
  throw ProgramExit{0};
}

}  // namespace grolk
