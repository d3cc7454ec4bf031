"""grolk.exe under Wine in a tmux window (Wine's console passes the VT
bytes on to tmux, which draws them): a whole pass with the seeded poem, a
restart and the break at the prompt; and off a console, the seeded --print
byte for byte as the POSIX build writes it, and the POSIX build's tests of
piped input and output.

GROLK_BINARY is the Wine runner and GROLK_WINDOWS_PROGRAM grolk.exe; the
end-to-end harness runs the runner with grolk.exe as its first argument."""
import os
import subprocess
import termios
import time
import unittest

import not_a_terminal_test
from screens import HINT, OPENING, SEEDED_POEM, SEEDED_SECONDS, WARNING
from tmux_harness import BANNER_AND_PROMPT, ProgramTestCase

WINE_RUN = os.environ.get("GROLK_BINARY", "")
PROGRAM = os.environ.get("GROLK_WINDOWS_PROGRAM", "")


class WineConsoleTest(ProgramTestCase):
    arguments = (PROGRAM, "--seed", SEEDED_SECONDS)
    # Wine starts its console first, which can take many seconds while the
    # unit tests run under the same Wine server.
    start_timeout = 60.0

    def assertEndsCleanly(self):
        """Wine's console, not grolk, sets the terminal's modes, and gives
        them back as it ends, which can be a moment after the program: they
        are waited for on the terminal itself rather than read as the
        program ends."""
        self.assertEqual(self.session.exit_status(), 0)
        before = self.session.record("before")
        terminal = os.open(self.session.value("pane_tty"), os.O_RDWR | os.O_NOCTTY)
        try:
            deadline = time.monotonic() + 10
            while repr(termios.tcgetattr(terminal)) != before:
                self.assertLess(time.monotonic(), deadline, "terminal settings not restored")
                time.sleep(0.05)
        finally:
            os.close(terminal)
        self.session.wait_for_value("cursor_flag", "1")
        self.assertEqual(self.session.value("scroll_region_upper"), "0")
        self.session.wait_for_value("scroll_region_lower", "24")

    def test_seeded_poem_stop_restart_and_break(self):
        self.start_recital()
        poem_rows = len(WARNING) + len(OPENING) + len(SEEDED_POEM)
        rows = self.session.wait_for(lambda rows: rows[poem_rows], timeout=30,
                                     what="the seeded poem")
        self.assertEqual(rows[:poem_rows], WARNING + OPENING + SEEDED_POEM)
        self.stop_recital()
        self.session.type("R")
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT,
                                     what="the banner of the second pass")
        self.assertEqual(rows[5:], [""] * 20)
        # The digit first, on its own: a terminal drops what it has not yet
        # handed on when Ctrl+C interrupts.
        self.session.type("3")
        self.session.wait_for(lambda rows: rows[4] == HINT + "? 3", what="the digit")
        self.session.press("C-c")
        # Wine's console wraps the row early where an escape sequence comes
        # within it, so the break's text is looked for across the rows.
        self.session.wait_for(lambda rows: "? 3*Break*Hit any key to return to system" in
                              "".join(rows[4:7]), what="the break")
        time.sleep(0.7)  # past the pause in which waiting keys are discarded
        self.session.type("x")
        self.assertEndsCleanly()


class WineOffAConsoleTest(not_a_terminal_test.NotATerminalTest):
    """The POSIX build's tests off a terminal, under Wine."""
    command = [WINE_RUN, PROGRAM]
    # Closed descriptors 0-2 are the POSIX build's concern; under Wine they
    # are Wine's, which cannot always start without them.
    test_closed_standard_descriptors_behave_as_dev_null = None

    def setUp(self):
        if not WINE_RUN or not PROGRAM:
            self.skipTest("GROLK_BINARY or GROLK_WINDOWS_PROGRAM is not set")

    def test_seeded_print_has_the_posix_builds_bytes(self):
        result = subprocess.run([*self.command, "--print", "--seed", SEEDED_SECONDS],
                                capture_output=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout, ("\n".join(SEEDED_POEM[:4]) + "\n").encode())


if __name__ == "__main__":
    unittest.main()
