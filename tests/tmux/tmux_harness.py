"""Runs the real grolk binary inside a private tmux server, so that tests see
the screen exactly as a terminal emulator shows it."""
import os
import shlex
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("GROLK_BINARY", "")

BANNER = [
    "GROLK POETRY GENERATOR FOR PC-DOS/MS-DOS",
    "(Written by the Grolk developers, December 2026)",
    "",
    "Select a number between 1 and 600 to regulate reading speed",
    "(1 for PC/XT, around 35 for a 486 and up to 600 for a Pentium II CPU)?",
]
WARNING = [
    "(Note: Reading Grolk poetry is known to cause insanity!)",
    "(Press ESC to stop the torture!)",
    "",
]
FAREWELL = [
    "",
    "I hope you survived the Grolk Poetry!",
    "",
    "Select (R) to Restart or any other key to end...",
]


def ends_with_farewell(rows):
    text = list(rows)
    while text and not text[-1]:
        text.pop()
    return text[-4:] == FAREWELL




class TmuxSession:
    """One tmux server with one 80×25 window running grolk under a small shell
    wrapper that records the terminal settings before and after, and the exit
    status."""

    def __init__(self, width=80, height=25):
        self.directory = tempfile.TemporaryDirectory(prefix="grolk-tmux-")
        self.socket = os.path.join(self.directory.name, "socket")
        folder = shlex.quote(self.directory.name)
        wrapper = (
            f"stty -g > {folder}/before; {shlex.quote(BINARY)}; status=$?; "
            f"stty -g > {folder}/after; echo $status > {folder}/status.new; "
            f"mv {folder}/status.new {folder}/status; exec sleep 600"
        )
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                  "sh", "-c", wrapper)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, *arguments], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self.directory.cleanup()

    def type(self, text):
        """Types literal text."""
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        """Presses named keys: Enter, Escape, BSpace, C-c, Up, F1, ..."""
        self.tmux("send-keys", *keys)

    def rows(self):
        """The 25 screen rows as tmux shows them, trailing blanks removed."""
        lines = self.tmux("capture-pane", "-p").split("\n")[:25]
        return [line.rstrip() for line in lines] + [""] * (25 - len(lines))

    def value(self, name):
        """A tmux format variable of the pane, e.g. cursor_flag."""
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def wait_for(self, condition, timeout=10.0, what="the screen"):
        """Waits until condition(rows) holds; fails with the screen otherwise."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if condition(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(rows))
            time.sleep(0.05)

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda rows: any(text in row for row in rows), timeout, repr(text))

    def exit_status(self, timeout=10.0):
        """Waits for the program to end and returns its exit status."""
        path = os.path.join(self.directory.name, "status")
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen:\n" + "\n".join(self.rows()))
            time.sleep(0.05)
        with open(path) as status:
            return int(status.read())

    def settings(self, moment):
        """The terminal settings (stty -g) recorded "before" or "after" the run."""
        with open(os.path.join(self.directory.name, moment)) as settings:
            return settings.read().strip()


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
        self.assertEqual(self.session.value("cursor_flag"), "1", "cursor left hidden")
        self.assertEqual(self.session.value("scroll_region_upper"), "0")
        self.assertEqual(self.session.value("scroll_region_lower"), "24")


class ProgramTestCase(TmuxTestCase):
    """A test case that drives the program through its screens."""

    def start_recital(self, speed="100"):
        self.session.wait_for(lambda rows: rows[:5] == BANNER, what="the banner")
        self.session.type(speed)
        self.session.press("Enter")
        return self.session.wait_for(lambda rows: rows[:3] == WARNING, what="the warning")

    def stop_recital(self):
        # ESC stops the poem, not the opening line: wait for the first poem line.
        self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("Escape")
        return self.session.wait_for(ends_with_farewell, what="the farewell")
