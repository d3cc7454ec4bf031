"""A private foot terminal on a private headless sway, to see the screen
and send keys as a terminal that speaks the progressive keyboard protocol
does. sway refuses to run as root, so as root it runs as nobody; foot and
wtype run as the caller and reach sway's socket by its full path."""
import glob
import grp
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

from terminal_server import TerminalServer

TOOLS = ("foot", "sway", "wtype", "setpriv")

# foot's app id, which the sway configuration floats so that the window
# keeps the size it asks for.
APP_ID = "grolk-foot"

# The keys of TmuxServer.press as wtype arguments.
NAMED_KEYS = {"Enter": "Return", "Escape": "Escape", "BSpace": "BackSpace", "Tab": "Tab",
              "Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right",
              "Home": "Home", "End": "End", **{f"F{n}": f"F{n}" for n in range(1, 13)}}
MODIFIERS = {"C": "ctrl", "M": "alt", "S": "shift"}

# The key foot's configuration binds to piping the visible screen out.
SCREEN_KEY = ["-M", "ctrl", "-M", "shift", "-k", "F12", "-m", "shift", "-m", "ctrl"]


def key_arguments(key):
    """wtype's arguments for one key named as tmux names it: Enter, C-c, M-x, a character."""
    if len(key) == 1:
        return [key]
    modifier, _, rest = key.partition("-")
    if rest and modifier in MODIFIERS:
        name = MODIFIERS[modifier]
        return ["-M", name, *key_arguments(rest), "-m", name]
    return ["-k", NAMED_KEYS[key]]


def stop(process, timeout=5.0):
    """Ends a child process and reaps it."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class FootServer(TerminalServer):
    """One sway with one foot window of its own. Subclasses start the window."""

    # foot tells neither the cursor's state nor the scroll region.
    reports_cursor_state = False

    def __init__(self, prefix):
        super().__init__(prefix)
        self.sway = self.foot = self.runtime = None
        self.height = 0
        self.screen = os.path.join(self.folder.name, "screen")

    @staticmethod
    def unavailable():
        """Why this terminal cannot run here, or None."""
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        return " ".join(missing) + " missing" if missing else None

    def start(self, width, height, *command):
        """Starts sway and, on it, foot running `command` (a shell command
        when it is one string), and waits until foot shows its screen."""
        self.height = height
        self.display = self.start_sway()
        with self.log("foot") as log:
            self.foot = subprocess.Popen(
                ["foot", "--config=" + self.write_foot_config(), "--app-id=" + APP_ID,
                 f"--window-size-chars={width}x{height}", "--",
                 *(["sh", "-c", command[0]] if len(command) == 1 else command)],
                env={**os.environ, "WAYLAND_DISPLAY": self.display, "LANG": "C.UTF-8",
                     "XDG_RUNTIME_DIR": self.folder.name},
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self.wait_for_window()

    def log(self, name):
        return open(os.path.join(self.folder.name, name + ".log"), "w")

    def start_sway(self):
        """Starts sway headless in a runtime folder of its user's own and
        returns the full path of its socket."""
        # A folder of its own beside ours, which sway's user could not enter.
        self.runtime = runtime = tempfile.mkdtemp(prefix="grolk-sway-")
        config = os.path.join(runtime, "config")
        with open(config, "w") as file:
            file.write(f'xwayland disable\nfor_window [app_id="{APP_ID}"] floating enable\n')
        as_user = []
        if os.geteuid() == 0:
            user, group = pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid
            os.chown(runtime, user, group)
            os.chown(config, user, group)
            as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        with self.log("sway") as log:
            self.sway = subprocess.Popen(
                [*as_user, "sway", "-c", config],
                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
                     "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
                     "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"},
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        deadline = time.monotonic() + 10
        while True:
            sockets = [path for path in glob.glob(os.path.join(runtime, "wayland-*"))
                       if not path.endswith(".lock")]
            if sockets:
                return sockets[0]
            if self.sway.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("sway did not start:\n" + self.read_log("sway"))
            time.sleep(0.02)

    def read_log(self, name):
        with open(os.path.join(self.folder.name, name + ".log")) as file:
            return file.read()

    def write_foot_config(self):
        """A configuration that pipes the visible screen into self.screen
        on SCREEN_KEY, whole (written aside, then renamed)."""
        path = os.path.join(self.folder.name, "foot.ini")
        with open(path, "w") as file:
            file.write("[key-bindings]\n"
                       f'pipe-visible=[sh -c "cat > {self.screen}.new && '
                       f'mv {self.screen}.new {self.screen}"] Control+Shift+F12\n')
        return path

    def wait_for_window(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while self.pipe_screen(timeout=0.5) is None:
            if self.foot.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("foot did not show its window:\n" + self.read_log("foot"))

    def command_pid(self):
        """The pid of the command foot runs."""
        for task in os.listdir(f"/proc/{self.foot.pid}/task"):
            with open(f"/proc/{self.foot.pid}/task/{task}/children") as file:
                if children := file.read().split():
                    return int(children[0])
        raise AssertionError("foot runs no command")

    def close(self):
        stop(self.foot)
        stop(self.sway)
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
        super().close()

    def wtype(self, *arguments):
        # The pause lets foot take wtype's keymap before its first key.
        subprocess.run(["wtype", "-s", "50", *arguments], check=True, capture_output=True,
                       env={**os.environ, "WAYLAND_DISPLAY": self.display})

    def type(self, text):
        """Types literal text."""
        if text.startswith("-"):
            self.wtype("--", text)
        else:
            self.wtype(text)

    def press(self, *keys):
        """Presses named keys back to back, named as for TmuxServer.press."""
        self.wtype(*(argument for key in keys for argument in key_arguments(key)))

    def pipe_screen(self, timeout):
        """The visible screen's text, or None when foot gave none in time."""
        if os.path.exists(self.screen):
            os.remove(self.screen)
        self.wtype(*SCREEN_KEY)
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.screen):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.01)
        with open(self.screen, encoding="utf-8", errors="replace") as file:
            return file.read()

    def rows(self):
        text = self.pipe_screen(timeout=5.0)
        if text is None:
            raise AssertionError("foot gave no screen:\n" + self.read_log("foot"))
        lines = [line.rstrip() for line in text.split("\n")[:self.height]]
        return lines + [""] * (self.height - len(lines))
