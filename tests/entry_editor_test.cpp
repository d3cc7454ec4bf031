// Tests of the number entry's line editor: what each key does to the entry.
#include "console/entry_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grolk {
namespace {

using Kind = EntryEdit::Kind;

// A row's keys go in order into a new editor; only the last edit and the final entry are compared.
struct EditCase {
  const char* name;
  std::vector<KeyText> keys;
  // What the last key does, and the entry after it.
  EntryEdit last;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by it instead of
// dumping its bytes.
void PrintTo(const EditCase& row, std::ostream* out) {
  *out << row.name;
}

class EntryEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EntryEditorTest, AppliesTheKeys) {
  EntryEditor editor;
  // Default-constructed, this equals the {} of the rows whose last key does nothing; each Apply
  // replaces it.
  EntryEdit edit;
  for (const KeyText& key : GetParam().keys) edit = editor.Apply(key);
  EXPECT_EQ(edit, GetParam().last);
  EXPECT_EQ(editor.Text(), GetParam().text);
}

// The lambda at the end turns row names into test names, so they must be unique and hold only
// letters, digits or underscores. The extended key is built with its length, 2, because its
// leading NUL would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryEditorTest,
    ::testing::Values(
        EditCase{"ADigitIsEchoed", {"3"}, {Kind::Echo, "3", 0}, "3"},
        EditCase{"BeyondAsciiIsKeptButShownAsAQuestionMark", {"\xc3\xa9"}, {Kind::Echo, "?", 0}, "\xc3\xa9"},
        EditCase{"BackspaceTakesOneCharacterBack", {"3", "\xc3\xa9", "\x7f"}, {Kind::Erase, "", 1}, "3"},
        EditCase{"BackspaceOnAnEmptyEntryDoesNothing", {"\b"}, {}, ""},
        EditCase{"EscErasesTheWholeEntry", {"1", "2", "3", "\x1b"}, {Kind::Erase, "", 3}, ""},
        EditCase{"EscOnAnEmptyEntryDoesNothing", {"\x1b"}, {}, ""},
        EditCase{"ControlAndExtendedKeysDoNothing", {"1", "\t", std::string("\0H", 2)}, {}, "1"},
        EditCase{"EnterEndsTheEntry", {"7", "\r"}, {Kind::Enter, "", 0}, "7"},
        EditCase{"CtrlCBreaks", {"7", "\x03"}, {Kind::Break, "", 0}, "7"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EntryEditor, KeepsAtMostMaxLengthCharactersAndRingsForTheRest) {
  EntryEditor editor;
  for (std::size_t i = 0; i < EntryEditor::MaxLength; ++i) EXPECT_EQ(editor.Apply("0").kind, Kind::Echo);
  // The digit differs from the fill, so a character stored past the limit or over the last one
  // would show in Text().
  EXPECT_EQ(editor.Apply("1").kind, Kind::Bell);
  EXPECT_EQ(editor.Text(), std::string(EntryEditor::MaxLength, '0'));
}

}  // namespace
}  // namespace grolk
