"""SIGTSTP hands the terminal back and stops the program; SIGCONT takes the
terminal again, redraws the whole screen and the poem goes on."""
import os
import signal
import unittest

from tmux_harness import ProgramTestCase, carries_on


class SuspendTest(ProgramTestCase):
    def test_stop_and_continue_during_the_recital(self):
        self.start_poem()
        before = self.session.rows()
        os.kill(self.session.pid, signal.SIGTSTP)
        self.assertEqual(self.session.wait_for_file("stopped"), "1 " + self.session.record("before"),
                         "terminal settings not restored while stopped")
        self.session.wait_for_value("cursor_flag", "1")
        self.session.wait_for_value("scroll_region_lower", "24")
        # Blank the terminal while the program is stopped: only a full
        # redraw can bring the screen back.
        self.session.press("-R")
        self.session.wait_for(lambda rows: not any(rows), what="a blank screen")
        os.kill(self.session.pid, signal.SIGCONT)
        resumed = self.session.wait_for(lambda rows: carries_on(before, rows), what="the redraw")
        self.session.wait_for_value("cursor_flag", "0")
        self.session.wait_for_value("scroll_region_lower", "23")
        self.session.wait_for(lambda rows: rows != resumed and carries_on(resumed, rows),
                          what="the poem to go on")
        self.assertRecitalEndsCleanly()


if __name__ == "__main__":
    unittest.main()
