"""The real grolk binary in a private terminal emulator (tmux, or foot on
a headless sway), started by the job launcher, which records the terminal
settings before, while stopped and after the run, and the exit status."""
import os
import shlex
import signal
import sys
import time
import unittest

from screens import BANNER, BINARY, FAREWELL, HINT, WARNING
from foot_server import FootServer
from tmux_server import TmuxServer

HERE = os.path.dirname(os.path.abspath(__file__))

# The first screen as it waits for the reading speed.
BANNER_AND_PROMPT = BANNER + [HINT + "?"]


def ends_with_farewell(rows):
    text = list(rows)
    while text and not text[-1]:
        text.pop()
    return text[-4:] == FAREWELL


def last_text_row(rows):
    """The index of the last row with text: the one the poem is typed on."""
    return max((index for index, row in enumerate(rows) if row), default=0)


def characters(rows):
    return sum(len(row) for row in rows)


def carries_on(before, after):
    """True when `after` is the screen `before` with the poem carried on:
    the same rows, perhaps scrolled up by a line or two, and the line that
    was being typed grown."""
    last = last_text_row(before)
    for shift in range(0, min(3, last) + 1):
        above = all(after[row] == before[row + shift] for row in range(last - shift))
        if above and after[last - shift].startswith(before[last]):
            return True
    return False


def type_until(server, done, timeout=10.0):
    """Keys that come during the pause after the break are discarded: types
    x until one is taken and done() holds."""
    deadline = time.monotonic() + timeout
    while not done():
        if time.monotonic() > deadline:
            raise AssertionError("no key ended the program; screen:\n" + "\n".join(server.rows()))
        server.type("x")


def kill_and_wait(pid, timeout=5.0):
    """Kills a process that is not our child and waits until it can run no
    more: gone, or a zombie waiting for its parent."""
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as file:
                state = file.read().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError, IndexError):
            return
        if state in ("Z", "X"):
            return
        time.sleep(0.01)


class LaunchedProgram:
    """grolk as the foreground job of the job launcher in the window of a
    terminal server (the class this is mixed into)."""

    def __init__(self, width=80, height=25, arguments=()):
        super().__init__(self.prefix)
        command = " ".join(shlex.quote(part) for part in (
            sys.executable, os.path.join(HERE, "job_launcher.py"), BINARY, self.folder.name,
            *arguments))
        try:
            self.start(width, height, command)
            self.launcher = int(self.wait_for_file("launcher"))
            self.pid = int(self.wait_for_file("pid"))
        except BaseException:
            self.close()
            raise

    def close(self):
        # The launcher goes first and for good: seeing the program end, it
        # would write its records into the folder while it is being removed.
        for pid in (getattr(self, "launcher", None), getattr(self, "pid", None)):
            if pid is not None:
                kill_and_wait(pid)
        super().close()

    def exit_status(self, timeout=10.0):
        """Waits for the program to end and returns its exit status."""
        return int(self.wait_for_file("status", timeout))


class TmuxSession(LaunchedProgram, TmuxServer):
    """grolk in a tmux window."""
    prefix = "grolk-tmux-"


class FootSession(LaunchedProgram, FootServer):
    """grolk in a foot window."""
    prefix = "grolk-foot-"


class TmuxTestCase(unittest.TestCase):
    """A test case with a fresh session in self.session: tmux, or the
    terminal of `session_class`."""

    # The program's command line.
    arguments = ()
    session_class = TmuxSession

    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        self.session = self.session_class(arguments=self.arguments)
        self.addCleanup(self.session.close)

    def assertEndsCleanly(self):
        self.assertEqual(self.session.exit_status(), 0)
        self.assertEqual(self.session.record("after"), self.session.record("before"),
                         "terminal settings not restored")
        if not self.session.reports_cursor_state:
            return
        self.session.wait_for_value("cursor_flag", "1")
        self.assertEqual(self.session.value("scroll_region_upper"), "0")
        self.session.wait_for_value("scroll_region_lower", "24")


class ProgramTestCase(TmuxTestCase):
    """A test case that drives the program through its screens."""

    # How long the program may take to show its banner once started.
    start_timeout = 10.0

    def start_recital(self, speed="35"):
        self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT,
                              timeout=self.start_timeout, what="the banner")
        self.session.type(speed)
        self.session.press("Enter")
        return self.session.wait_for(lambda rows: rows[:3] == WARNING, what="the warning")

    def start_poem(self):
        """Starts the poem at speed 35 (a screen of it in about ten seconds)
        and waits for its first line."""
        self.start_recital()
        # Rows: warning (3), opening line, blank, the poem.
        return self.session.wait_for(lambda rows: len(rows[5]) >= 2, timeout=20,
                                     what="the first poem line")

    def stop_recital(self):
        # ESC stops the poem, not the opening line: wait for the first poem line.
        self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("Escape")
        return self.session.wait_for(ends_with_farewell, what="the farewell")

    def wait_for_more_poem(self, before, count=40):
        """Waits until `count` more characters of the poem are typed than
        `before` shows, or the poem stops; returns the screen."""
        return self.session.wait_for(
            lambda rows: ends_with_farewell(rows) or characters(rows) >= characters(before) + count,
            what="the poem to go on")

    def assertRecitalEndsCleanly(self):
        """Stops the poem, answers the farewell and checks the way out."""
        self.stop_recital()
        self.session.type("x")
        self.assertEndsCleanly()
