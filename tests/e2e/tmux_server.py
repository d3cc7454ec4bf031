"""A private tmux server with one window, to see the screen exactly as a
terminal emulator shows it."""
import os
import shutil
import subprocess
import time

from terminal_server import TerminalServer


class TmuxServer(TerminalServer):
    """One tmux server on a socket of its own. Subclasses start the window."""

    # tmux tells the cursor's state and the scroll region (value()).
    reports_cursor_state = True

    def __init__(self, prefix):
        super().__init__(prefix)
        self.socket = os.path.join(self.folder.name, "socket")

    @staticmethod
    def unavailable():
        """Why this terminal cannot run here, or None."""
        return None if shutil.which("tmux") else "tmux is missing"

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
        super().close()

    def type(self, text):
        """Types literal text."""
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        """Presses named keys: Enter, Escape, BSpace, C-c, Up, F1, ...; a
        single character is that key."""
        self.tmux("send-keys", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    def rows(self):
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
