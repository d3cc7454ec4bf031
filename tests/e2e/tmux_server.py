"""A private tmux server with one window, to see the screen exactly as a
terminal emulator shows it."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest


class TmuxServer:
    """One tmux server on a socket of its own, with a folder for the files
    the program's wrapper leaves behind. Subclasses start the window."""

    def __init__(self, prefix):
        if not shutil.which("tmux"):
            raise unittest.SkipTest("tmux is not installed")
        self.folder = tempfile.TemporaryDirectory(prefix=prefix)
        self.socket = os.path.join(self.folder.name, "socket")

    def start(self, width, height, *command):
        """Starts the window, with no status line: the pane is the whole window."""
        config = os.path.join(self.folder.name, "tmux.conf")
        with open(config, "w") as file:
            file.write("set -g status off\n")
        self.tmux("-f", config, "new-session", "-d", "-x", str(width), "-y", str(height), *command)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, *arguments], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self.folder.cleanup()

    def type(self, text):
        """Types literal text."""
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        """Presses named keys: Enter, Escape, BSpace, C-c, Up, F1, ..."""
        self.tmux("send-keys", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    def rows(self):
        """The pane's rows, trailing blanks removed."""
        height = int(self.value("pane_height"))
        lines = self.tmux("capture-pane", "-p").split("\n")[:height]
        return [line.rstrip() for line in lines] + [""] * (height - len(lines))

    def value(self, name):
        """A tmux format variable of the pane, e.g. cursor_flag."""
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def wait_for_value(self, name, expected, timeout=10.0):
        """Waits until a pane variable has the expected value: tmux reads
        the program's output in its own time."""
        deadline = time.monotonic() + timeout
        while (value := self.value(name)) != expected:
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} is {value}, not {expected}")
            time.sleep(0.02)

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

    def wait_for_file(self, name, timeout=10.0):
        """Waits for a file the wrapper writes into the folder and reads it."""
        path = os.path.join(self.folder.name, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError(f"no {name} from the wrapper; screen:\n" +
                                     "\n".join(self.rows()))
            time.sleep(0.02)
        with open(path) as file:
            return file.read()

    def record(self, name):
        """A file the wrapper wrote into the folder, or None."""
        path = os.path.join(self.folder.name, name)
        if not os.path.exists(path):
            return None
        with open(path) as file:
            return file.read()
