"""grolk as a job in a private tmux server: the screen as a terminal
emulator shows it, resizes, and stops and resumes through the job
launcher."""
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("GROLK_BINARY", "")
HERE = os.path.dirname(os.path.abspath(__file__))
WARNING_TOP = "(Note: Reading Grolk poetry is known to cause insanity!)"


class TmuxJob:
    def __init__(self, width=80, height=25):
        self.folder = tempfile.TemporaryDirectory(prefix="grolk-e2e-")
        self.socket = os.path.join(self.folder.name, "socket")
        config = os.path.join(self.folder.name, "tmux.conf")
        with open(config, "w") as file:
            # No status line: the pane is the whole window from the start.
            file.write("set -g status off\n")
        command = " ".join(shlex.quote(part) for part in (
            sys.executable, os.path.join(HERE, "job_launcher.py"), BINARY, self.folder.name))
        self.tmux("-f", config, "new-session", "-d", "-x", str(width), "-y", str(height), command)
        self.pid = int(self.wait_for_file("pid"))

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, *arguments], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except (AttributeError, ProcessLookupError):
            pass
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self.folder.cleanup()

    def wait_for_file(self, name, timeout=10.0):
        path = os.path.join(self.folder.name, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError(f"no {name} from the launcher")
            time.sleep(0.02)
        with open(path) as file:
            return file.read()

    def record(self, name):
        path = os.path.join(self.folder.name, name)
        if not os.path.exists(path):
            return None
        with open(path) as file:
            return file.read()

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        self.tmux("send-keys", *keys)

    def rows(self):
        """The pane's rows, trailing blanks removed."""
        height = int(self.value("pane_height"))
        lines = self.tmux("capture-pane", "-p").split("\n")[:height]
        return [line.rstrip() for line in lines] + [""] * (height - len(lines))

    def value(self, name):
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def wait_for_value(self, name, expected, timeout=10.0):
        """Waits until a pane variable has the expected value: tmux reads
        the program's output in its own time."""
        deadline = time.monotonic() + timeout
        while (value := self.value(name)) != expected:
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} is {value}, not {expected}")
            time.sleep(0.02)

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    def wait_for(self, condition, timeout=10.0, what="the screen"):
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if condition(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(rows))
            time.sleep(0.05)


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
        return self.job.wait_for(lambda rows: rows[0] == WARNING_TOP and len(rows[5]) >= 2,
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
