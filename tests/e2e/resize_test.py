"""SIGWINCH redraws the screen at the terminal's new size at once, even in
the middle of the poem."""
import unittest

from tmux_harness import ProgramTestCase, carries_on


class ResizeTest(ProgramTestCase):
    def resize_blank(self, width, height):
        """Blanks the terminal and resizes it, so that only a redraw at the
        new size can fill it again."""
        self.session.press("-R")
        self.session.resize(width, height)

    def test_resize_to_60x20_and_back_during_the_recital(self):
        self.start_poem()
        before = self.session.rows()
        self.resize_blank(60, 20)
        # The top-left 60 columns of 20 rows are what fits.
        fitting = [row[:60] for row in before[:20]]
        self.session.wait_for(lambda rows: len(rows) == 20 and carries_on(fitting, rows),
                          what="the redraw at 60x20")
        self.resize_blank(80, 25)
        self.session.wait_for(lambda rows: len(rows) == 25 and carries_on(before, rows),
                          what="the redraw at 80x25")
        self.session.wait_for_value("scroll_region_lower", "23")
        self.session.wait_for_value("cursor_flag", "0")
        self.assertRecitalEndsCleanly()

    def test_resize_while_waiting_for_a_key(self):
        # The number entry sleeps until a key comes: the resize wakes it.
        banner = self.session.wait_for(lambda rows: rows[4].endswith("?"), what="the prompt")
        self.resize_blank(60, 20)
        self.session.wait_for(lambda rows: rows[:5] == [row[:60] for row in banner[:5]],
                          what="the redraw at 60x20")
        self.resize_blank(80, 25)
        self.session.wait_for(lambda rows: rows == banner, what="the redraw at 80x25")
        self.session.wait_for_value("cursor_flag", "1")


if __name__ == "__main__":
    unittest.main()
