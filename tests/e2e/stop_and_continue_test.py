"""SIGTSTP hands the terminal back and stops the program; the SIGCONT that
continues it takes the terminal again with one full redraw, not two."""
import signal
import unittest

from pty_harness import PROMPT, PtyTestCase

# A full redraw starts by setting the scroll region.
FULL_REDRAW = b"\x1b[1;24r"


class StopAndContinueTest(PtyTestCase):
    def test_stop_then_continue_redraws_once(self):
        program = self.start()
        program.wait_for_bytes(PROMPT)
        program.settle()
        for _ in range(2):
            program.send(signal.SIGTSTP)
            program.wait_stopped()
            self.assertEqual(program.settings_now(), program.settings_before,
                             "terminal settings not restored while stopped")
            start = len(program.output)
            program.send(signal.SIGCONT)
            program.wait_for_bytes(FULL_REDRAW, after=start)
            program.settle(quiet=0.3)
            self.assertEqual(bytes(program.output[start:]).count(FULL_REDRAW), 1)
            self.assertNotEqual(program.settings_now(), program.settings_before,
                                "raw mode not taken again")


if __name__ == "__main__":
    unittest.main()
