"""What every private terminal emulator of the end-to-end tests offers: a
folder for the files the program's wrapper leaves behind, and waits on the
screen and on those files."""
import os
import tempfile
import time
import unittest


class TerminalServer:
    """One terminal emulator of its own with one window. Subclasses start
    the window and give its rows and its keys."""

    def __init__(self, prefix):
        if reason := self.unavailable():
            raise unittest.SkipTest(reason)
        self.folder = tempfile.TemporaryDirectory(prefix=prefix)

    @staticmethod
    def unavailable():
        """Why this terminal cannot run here, or None."""
        return None

    def close(self):
        self.folder.cleanup()

    def rows(self):
        """The window's rows, trailing blanks removed."""
        raise NotImplementedError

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
