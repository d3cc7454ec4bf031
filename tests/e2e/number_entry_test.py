"""The "? " prompt in a real terminal: editing, refusals and Ctrl+C."""
import unittest

from screens import HINT
from tmux_harness import TmuxSession, TmuxTestCase, type_until


class NumberEntryTest(TmuxTestCase):
    def setUp(self):
        super().setUp()
        self.session.wait_for_text(HINT + "?")

    def test_backspace_and_esc_edit_the_entry(self):
        self.session.type("999")
        self.session.press("Escape")
        # Erased once the ESC window has passed; a key sooner would make Alt.
        self.session.wait_for(lambda rows: rows[4] == HINT + "?", what="the entry erased")
        self.session.type("3x")
        self.session.press("BSpace")
        self.session.type("7")
        rows = self.session.wait_for_text(HINT + "? 37")
        self.assertEqual(rows[4], HINT + "? 37")
        self.assertEqual(self.session.value("cursor_flag"), "1", "cursor hidden while typing")
        self.assertEqual(self.session.value("cursor_x"), str(len(HINT + "? 37")))
        self.session.press("Enter")
        self.session.wait_for_text("(Press ESC to stop the torture!)")
        self.assertEqual(self.session.value("cursor_flag"), "0", "cursor shown during the poem")

    def test_refused_entries_say_redo_from_start_and_ask_again(self):
        self.session.type("35abc")
        self.session.press("Enter")
        self.session.type("1e39")
        self.session.press("Enter")
        rows = self.session.wait_for_text("Overflow")
        self.assertEqual(rows[4:11], [HINT + "? 35abc", "", "Redo from start", "? 1e39", "",
                                      "Overflow", "Redo from start"])
        self.assertEqual(rows[11], "?")

    def test_suffixes_stand_directly_after_the_number_and_wide_integers_keep_their_value(self):
        for entry in ("35 %", "&HFFFFFFFF&", "&H1FFFFFFFF"):
            self.session.type(entry)
            self.session.press("Enter")
        rows = self.session.wait_for_text("Out of range")
        self.assertEqual(rows[4:13], [HINT + "? 35 %", "", "Redo from start", "? &HFFFFFFFF&", "",
                                      "Type mismatch", "Redo from start", "? &H1FFFFFFFF",
                                      "Out of range. Try again...?"])

    def test_an_entry_ending_in_column_80_adds_no_empty_row(self):
        self.session.type("12345678x")  # the hint, "? " and this fill the row
        self.session.press("Enter")
        rows = self.session.wait_for_text("Redo from start")
        self.assertEqual(rows[4:8], [HINT + "? 12345678x", "", "Redo from start", "?"])
        self.assertEqual(self.session.value("cursor_y"), "7")

    def test_an_entry_ending_in_column_80_adds_no_empty_row_on_other_sizes(self):
        for width, height in ((100, 30), (60, 20)):
            with self.subTest(width=width, height=height):
                session = TmuxSession(width, height)
                self.addCleanup(session.close)
                session.wait_for_text(HINT[:width - 1])
                session.type("12345678x")
                session.press("Enter")
                rows = session.wait_for_text("Redo from start")
                self.assertEqual(rows[4], (HINT + "? 12345678x")[:width])
                self.assertEqual(rows[5:8], ["", "Redo from start", "?"])

    def test_a_break_ending_in_column_80_puts_the_last_line_right_below(self):
        self.session.type("12")
        self.session.press("C-c")
        rows = self.session.wait_for_text("Hit any key to return to system")
        self.assertEqual(rows[4:7], [HINT + "? 12*Break*", "Hit any key to return to system", ""])

    def test_ctrl_c_gives_the_break_sequence_and_ends_with_status_zero(self):
        self.session.type("1")
        self.session.press("C-c")
        rows = self.session.wait_for_text("Hit any key to return to system")
        self.assertEqual(rows[4:6], [HINT + "? 1*Break*", "Hit any key to return to system"])
        type_until(self.session, lambda: self.session.record("status") is not None)
        self.assertEndsCleanly()
        self.assertEqual(self.session.rows()[4:6],
                         [HINT + "? 1*Break*", "Hit any key to return to system"])


if __name__ == "__main__":
    unittest.main()
