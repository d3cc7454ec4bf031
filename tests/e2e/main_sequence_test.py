"""Whole passes of the program in a real terminal: banner, prompt, warning,
farewell, restart and the end."""
import unittest

from screens import WARNING
from tmux_harness import BANNER_AND_PROMPT, ProgramTestCase, ends_with_farewell


class MainSequenceTest(ProgramTestCase):
    def test_banner_hint_and_prompt_on_the_hint_line(self):
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner")
        self.assertEqual(rows[5:], [""] * 20)
        self.assertEqual(self.session.value("cursor_y"), "4")
        self.assertEqual(self.session.value("cursor_x"), str(len(BANNER_AND_PROMPT[4]) + 1))

    def test_a_refused_then_an_accepted_speed(self):
        self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner")
        self.session.type("0")
        self.session.press("Enter")
        self.session.wait_for_text("Out of range. Try again...?")
        self.session.type("100")
        self.session.press("Enter")
        self.session.wait_for(lambda rows: rows[:3] == WARNING and rows[3].startswith("Ahem"),
                              what="the warning and the opening line")

    def test_farewell_restart_on_r_and_exit_on_another_key(self):
        self.start_recital()
        self.stop_recital()
        self.session.type("r")
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner again")
        self.assertEqual(rows[5:], [""] * 20)
        self.start_recital()
        self.stop_recital()
        self.session.type("q")
        self.assertEndsCleanly()
        self.assertTrue(ends_with_farewell(self.session.rows()), "the poem left the screen")

    def test_typed_ahead_restart_carries_the_entry_into_the_next_pass(self):
        self.start_recital()
        self.stop_recital()
        self.session.type("R35")
        self.session.press("Enter")
        self.session.wait_for(lambda rows: rows[:3] == WARNING, what="the second warning")
        self.stop_recital()
        self.session.press("F1")
        self.assertEndsCleanly()


if __name__ == "__main__":
    unittest.main()
