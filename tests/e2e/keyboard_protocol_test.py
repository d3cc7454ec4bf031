"""The progressive keyboard protocol in a terminal that speaks it (foot on a
headless sway): ESC is known at once, so ESC with a key right behind it is
two keys; Alt keys stop nothing; Ctrl+C still breaks off the entry; and
after every way out the terminal's flags are as before. In tmux, which
answers only the device attributes query, nothing changes and no answer
ever shows on the screen."""
import os
import shlex
import signal
import sys
import unittest

import shell_test
from screens import BANNER, HINT
from tmux_harness import (BANNER_AND_PROMPT, HERE, FootSession, ProgramTestCase, carries_on, type_until,
                          ends_with_farewell)

FLAGS_QUERY = shlex.join((sys.executable, os.path.join(HERE, "keyboard_flags.py")))
FLAGS_ROW = "keyboard flags: "
BREAK_ROWS = [HINT + "? 1*Break*", "Hit any key to return to system"]


class FootProgramTest(ProgramTestCase):
    session_class = FootSession

    def poem_goes_on_after(self, before, count=40):
        """Waits until `count` more characters of the poem are typed, failing
        if the poem stops instead."""
        rows = self.wait_for_more_poem(before, count)
        self.assertFalse(ends_with_farewell(rows), "a key that is not ESC stopped the poem")
        self.assertTrue(carries_on(before, rows), "the poem did not go on")

    def test_alt_x_stops_nothing(self):
        self.start_recital()
        before = self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("M-x")
        self.poem_goes_on_after(before)
        self.assertRecitalEndsCleanly()

    def test_escape_with_r_right_behind_it_stops_the_poem_and_starts_again(self):
        self.start_recital()
        self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("Escape", "R")
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="a new pass")
        self.assertFalse(any(rows[5:]), "\n".join(rows))

    def test_ctrl_c_at_the_prompt_shows_the_break(self):
        self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner")
        self.session.type("1")
        self.session.press("C-c")
        rows = self.session.wait_for_text(BREAK_ROWS[1])
        self.assertEqual(rows[4:6], BREAK_ROWS)
        type_until(self.session, lambda: self.session.record("status") is not None)
        self.assertEndsCleanly()


class FootShellCase(shell_test.ShellTestCase):
    """grolk under an interactive shell in foot, and the keyboard flags the
    shell sees."""

    shell_class = shell_test.FootShell

    def flags(self):
        """Asks the terminal for its flags from the shell and returns the answer."""
        shown = sum(row.startswith(FLAGS_ROW) for row in self.shell.rows())
        self.shell.run(FLAGS_QUERY)
        rows = self.shell.wait_for(
            lambda rows: sum(row.startswith(FLAGS_ROW) for row in rows) > shown, what="the flags")
        return [row for row in rows if row.startswith(FLAGS_ROW)][-1][len(FLAGS_ROW):]


class FootWaysOutTest(FootShellCase):
    """Every way out leaves foot's keyboard flags as they were (0)."""

    def test_after_the_end(self):
        self.assertEqual(self.flags(), "0")
        self.start_recital()
        self.end_at_the_farewell()
        self.assertEqual(self.flags(), "0")

    def test_after_an_ending_and_a_fatal_signal(self):
        # The ending signal's way out, then the fatal signal handler's.
        for end, notice in ((signal.SIGTERM, "Terminated"), (signal.SIGSEGV, "Segmentation fault")):
            with self.subTest(notice):
                self.start_recital()
                os.kill(self.shell.job_pid(), end)
                self.shell.wait_for_text(notice)
                self.assertEqual(self.flags(), "0")


class FootStopTest(FootShellCase):
    """A stop hands the flags back, and the continue takes them again once."""

    def test_after_sigstop_and_fg(self):
        # A stop that cannot be caught leaves the flags pushed: the
        # continue must not push them a second time.
        self.start_recital()
        os.kill(self.shell.job_pid(), signal.SIGSTOP)
        self.shell.wait_for_text("Stopped")
        self.shell.run("fg")
        self.shell.wait_for(shell_test.poem_shown, what="the redraw")
        self.end_at_the_farewell()
        self.assertEqual(self.flags(), "0")

    def test_after_sigstop_and_sigcont_and_fg(self):
        # Continued in the background, the program pops the flags for the
        # shell, and takes them again only once it is brought back.
        self.start_recital()
        pid = self.shell.job_pid()
        os.kill(pid, signal.SIGSTOP)
        self.shell.wait_for_text("Stopped")
        os.kill(pid, signal.SIGCONT)
        self.assertEqual(self.flags(), "0")
        self.assertBackWithTheFlagsAfterFg()

    def test_while_stopped_and_after_fg(self):
        self.start_recital()
        os.kill(self.shell.job_pid(), signal.SIGTSTP)
        self.shell.wait_for_text("Stopped")
        self.assertEqual(self.flags(), "0")
        self.assertBackWithTheFlagsAfterFg()

    def assertBackWithTheFlagsAfterFg(self):
        """After fg the screen is drawn again and the flags pushed again (ESC
        with R right behind it is two keys only with them); the way out
        after a break leaves the shell's flags as before."""
        self.shell.run("fg")
        self.shell.wait_for(shell_test.poem_shown, what="the redraw")
        self.shell.press("Escape", "R")
        self.shell.wait_for(lambda rows: rows[:4] == BANNER, what="a new pass")
        self.shell.type("1")
        self.shell.press("C-c")
        self.shell.wait_for_text(BREAK_ROWS[1])
        type_until(self.shell, lambda: shell_test.at_the_prompt(self.shell.rows()))
        self.assertEqual(self.flags(), "0")


class TmuxAnswersOnlyTheDeviceAttributesTest(ProgramTestCase):
    def test_no_answer_shows_and_escape_with_a_key_behind_it_is_one_alt_key(self):
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner")
        self.assertFalse(any(rows[5:]), "\n".join(rows))
        self.start_recital()
        before = self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        # Without the protocol, ESC and R back to back are Alt+R.
        self.session.press("Escape", "R")
        rows = self.wait_for_more_poem(before)
        self.assertFalse(ends_with_farewell(rows), "Alt+R stopped the poem")
        self.assertRecitalEndsCleanly()


if __name__ == "__main__":
    unittest.main()
