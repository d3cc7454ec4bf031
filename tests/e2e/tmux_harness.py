"""The real grolk binary in a private tmux server, under a small shell
wrapper that records the terminal settings before and after the run and the
exit status."""
import shlex
import unittest

from screens import BANNER, BINARY, FAREWELL, HINT, WARNING
from tmux_server import TmuxServer

# The first screen as it waits for the reading speed.
BANNER_AND_PROMPT = BANNER + [HINT + "?"]


def ends_with_farewell(rows):
    text = list(rows)
    while text and not text[-1]:
        text.pop()
    return text[-4:] == FAREWELL


class TmuxSession(TmuxServer):
    """grolk in an 80×25 window; the shell around it writes "before" and
    "after" (stty -g) and, last, "status"."""

    def __init__(self, width=80, height=25):
        super().__init__("grolk-tmux-")
        folder = shlex.quote(self.folder.name)
        wrapper = (
            f"stty -g > {folder}/before; {shlex.quote(BINARY)}; status=$?; "
            f"stty -g > {folder}/after; echo $status > {folder}/status.new; "
            f"mv {folder}/status.new {folder}/status; exec sleep 600"
        )
        self.start(width, height, "sh", "-c", wrapper)

    def exit_status(self, timeout=10.0):
        """Waits for the program to end and returns its exit status."""
        return int(self.wait_for_file("status", timeout))

    def settings(self, moment):
        """The terminal settings (stty -g) recorded "before" or "after" the run."""
        return self.record(moment).strip()


class TmuxTestCase(unittest.TestCase):
    """A test case with a fresh tmux session in self.session."""

    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        self.session = TmuxSession()
        self.addCleanup(self.session.close)

    def assertEndsCleanly(self):
        self.assertEqual(self.session.exit_status(), 0)
        self.assertEqual(self.session.settings("after"), self.session.settings("before"),
                         "terminal settings not restored")
        self.session.wait_for_value("cursor_flag", "1")
        self.assertEqual(self.session.value("scroll_region_upper"), "0")
        self.session.wait_for_value("scroll_region_lower", "24")


class ProgramTestCase(TmuxTestCase):
    """A test case that drives the program through its screens."""

    def start_recital(self, speed="100"):
        self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT, what="the banner")
        self.session.type(speed)
        self.session.press("Enter")
        return self.session.wait_for(lambda rows: rows[:3] == WARNING, what="the warning")

    def stop_recital(self):
        # ESC stops the poem, not the opening line: wait for the first poem line.
        self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("Escape")
        return self.session.wait_for(ends_with_farewell, what="the farewell")
