// The number entry's line editor: keys in, edits of the entry line out.
#include "console/entry_editor.h"

namespace grolk {

namespace {

constexpr char Escape = '\x1b';
constexpr char CtrlC = '\x03';

bool IsEnter(const KeyText& key) {
  return key == "\r" || key == "\n";
}

bool IsBackspace(const KeyText& key) {
  return key == "\b" || key == "\x7f";
}

bool IsExtended(const KeyText& key) {
  return key.size() == 2 && key[0] == '\0';
}

// A key that can stand in a number entry: printable ASCII or a character
// beyond ASCII (which the entry keeps but the screen shows as "?").
bool IsEntryCharacter(const KeyText& key) {
  if (key.empty() || IsExtended(key)) return false;
  const auto first = static_cast<unsigned char>(key[0]);
  return first >= 0x80 || (key.size() == 1 && first >= ' ' && first != 0x7f);
}

std::string EchoOf(const KeyText& key) {
  return static_cast<unsigned char>(key[0]) < 0x80 ? key : "?";
}

}  // namespace

EntryEdit EntryEditor::Apply(const KeyText& key) {
  if (IsEnter(key)) return {EntryEdit::Kind::Enter, {}, 0};
  if (key == std::string(1, CtrlC)) return {EntryEdit::Kind::Break, {}, 0};
  if (IsBackspace(key)) {
    if (entry_.empty()) return {};
    entry_.pop_back();
    return {EntryEdit::Kind::Erase, {}, 1};
  }
  if (key == std::string(1, Escape)) {
    const std::size_t erased = entry_.size();
    entry_.clear();
    return erased == 0 ? EntryEdit{} : EntryEdit{EntryEdit::Kind::Erase, {}, erased};
  }
  if (!IsEntryCharacter(key)) return {};
  if (entry_.size() >= MaxLength) return {EntryEdit::Kind::Bell, {}, 0};
  entry_.push_back(key);
  return {EntryEdit::Kind::Echo, EchoOf(key), 0};
}

std::string EntryEditor::Text() const {
  std::string text;
  for (const auto& key : entry_) text += key;
  return text;
}

}  // namespace grolk
