"""grolk as a job in a private tmux server: the screen as a terminal
emulator shows it, resizes, and stops and resumes through the job
launcher."""
import os
import shlex
import signal
import sys
import unittest

from screens import BINARY, WARNING
from tmux_server import TmuxServer

HERE = os.path.dirname(os.path.abspath(__file__))


class TmuxJob(TmuxServer):
    """grolk as the foreground job of the job launcher in a tmux window."""

    def __init__(self, width=80, height=25):
        super().__init__("grolk-e2e-")
        command = " ".join(shlex.quote(part) for part in (
            sys.executable, os.path.join(HERE, "job_launcher.py"), BINARY, self.folder.name))
        self.start(width, height, command)
        self.pid = int(self.wait_for_file("pid"))

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except (AttributeError, ProcessLookupError):
            pass
        super().close()


def typing_row(rows):
    """The index of the last row with text: the one the poem is typed on."""
    return max((index for index, row in enumerate(rows) if row), default=0)


def carries_on(before, after):
    """True when `after` is the screen `before` with the poem carried on:
    the same rows, perhaps scrolled up by a line or two, and the line that
    was being typed grown."""
    last = typing_row(before)
    for shift in range(0, min(3, last) + 1):
        above = all(after[row] == before[row + shift] for row in range(last - shift))
        if above and after[last - shift].startswith(before[last]):
            return True
    return False


class TmuxJobTestCase(unittest.TestCase):
    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        self.job = TmuxJob()
        self.addCleanup(self.job.close)

    def start_slow_recital(self):
        """Starts the poem at the slowest speed and waits for its first line."""
        self.job.wait_for(lambda rows: rows[4].endswith("?"), what="the prompt")
        self.job.type("600")
        self.job.press("Enter")
        # Rows: warning (3), opening line, blank, the poem.
        return self.job.wait_for(lambda rows: rows[0] == WARNING[0] and len(rows[5]) >= 2,
                                 timeout=20, what="the first poem line")

    def assertEndsCleanly(self):
        self.job.press("Escape")
        self.job.wait_for(lambda rows: any(row.startswith("Select (R)") for row in rows),
                          what="the farewell")
        self.job.type("x")
        self.assertEqual(self.job.wait_for_file("status"), "0")
        self.assertEqual(self.job.record("after"), self.job.record("before"))
        self.job.wait_for_value("cursor_flag", "1")
        self.job.wait_for_value("scroll_region_lower", "24")
