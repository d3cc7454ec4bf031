// The number entry's line editor: keys in, edits of the entry line out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace grolk {

// What one key does to the entry line.
struct EntryEdit {
  enum class Kind {
    // The key has no effect.
    Ignore,
    // Show `echo` after the entry.
    Echo,
    // Take `erased` characters back off the screen.
    Erase,
    // The entry is full: the key is dropped and the bell sounds.
    Bell,
    // Enter: the entry is complete.
    Enter,
    // Ctrl+C: the break sequence.
    Break,
  };
  Kind kind = Kind::Ignore;
  std::string echo;
  std::size_t erased = 0;
  friend bool operator==(const EntryEdit&, const EntryEdit&) = default;
};

// Edits one number entry key by key: Backspace deletes the last character,
// ESC erases the whole entry, Enter ends it, Ctrl+C breaks off, and at most
// MaxLength characters are kept. Pure: the console shows the edits.
class EntryEditor {
 public:
  // The longest number entry, in characters.
  static constexpr std::size_t MaxLength = 255;

  // Applies `key` to the entry and says what the screen must show of it.
  EntryEdit Apply(const KeyText& key);
  // The entry typed so far.
  std::string Text() const;

 private:
  // One key text per character, so that Backspace takes a whole UTF-8
  // character back.
  std::vector<KeyText> entry_;
};

}  // namespace grolk
