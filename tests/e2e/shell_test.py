"""grolk run by an interactive bash in a terminal emulator (tmux), as users
run it: job control with SIGSTOP, fg and bg; where the shell's prompt lands
after each way out; and the output piped through cat."""
import os
import shlex
import signal
import termios
import time
import unittest

from screens import BANNER, BINARY, FAREWELL, WARNING
from tmux_harness import ends_with_farewell, last_text_row
from foot_server import FootServer
from tmux_server import TmuxServer

PROMPT = "$"


class InteractiveShell:
    """An interactive bash with the prompt "$ " in an 80x25 window of the
    terminal server this is mixed into."""

    def __init__(self):
        super().__init__(self.prefix)
        try:
            self.start(80, 25, "env", "-i", f"PATH={os.environ.get('PATH', '/usr/bin:/bin')}",
                       f"TERM={self.term}", "PS1=$ ", "bash", "--norc", "--noprofile", "-i")
            self.shell = self.shell_pid()
            self.wait_for(lambda rows: rows[0] == PROMPT, what="the shell's prompt")
        except BaseException:
            self.close()
            raise

    def run(self, command):
        self.type(command)
        self.press("Enter")

    def job_pid(self):
        """The pid of the shell's first child, once it has exec'd grolk."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(f"/proc/{self.shell}/task/{self.shell}/children") as file:
                for pid in file.read().split():
                    try:
                        if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(BINARY):
                            return int(pid)
                    except OSError:
                        pass
            time.sleep(0.02)
        raise AssertionError("grolk did not start")


class TmuxShell(InteractiveShell, TmuxServer):
    prefix = "grolk-shell-"
    term = "screen"

    def shell_pid(self):
        return int(self.value("pane_pid"))

    def terminal_settings(self):
        fd = os.open(self.value("pane_tty"), os.O_RDWR | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)
        finally:
            os.close(fd)


class FootShell(InteractiveShell, FootServer):
    prefix = "grolk-foot-shell-"
    term = "foot"

    def shell_pid(self):
        return self.command_pid()


def process_state(pid):
    with open(f"/proc/{pid}/stat") as file:
        return file.read().rsplit(")", 1)[1].split()[0]


def at_the_prompt(rows):
    """The shell's prompt stands on the last row with text."""
    return rows[last_text_row(rows)] == PROMPT


def poem_shown(rows):
    """The warning and the poem's first characters are on the screen."""
    return rows[:3] == WARNING and len(rows[5]) >= 2


class ShellTestCase(unittest.TestCase):
    """A test case with a fresh shell in self.shell, in tmux or in the
    terminal of `shell_class`."""

    shell_class = TmuxShell

    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        self.shell = self.shell_class()
        self.addCleanup(self.shell.close)

    def start_recital(self, command=None):
        """Runs grolk, answers speed 35 and waits for the poem."""
        self.shell.run(command or shlex.quote(BINARY))
        self.shell.wait_for(lambda rows: rows[:4] == BANNER, what="the banner")
        self.shell.type("35")
        self.shell.press("Enter")
        return self.shell.wait_for(poem_shown, timeout=20, what="the first poem line")

    def end_at_the_farewell(self):
        """Stops the poem, answers the farewell and returns the screen once
        the shell's prompt is back."""
        self.shell.press("Escape")
        self.shell.wait_for(ends_with_farewell, what="the farewell")
        self.shell.type("x")
        return self.shell.wait_for(at_the_prompt, what="the prompt")

    def assertPromptBelow(self, rows, text_row):
        """The shell's prompt is alone at the start of the row below
        `text_row`."""
        self.assertEqual(rows[text_row + 1], PROMPT, "\n".join(rows))
        self.assertEqual(self.shell.value("cursor_x"), str(len(PROMPT) + 1))
        self.assertEqual(self.shell.value("cursor_y"), str(text_row + 1))


class JobControlTest(ShellTestCase):
    def stop_from_outside(self, pid):
        os.kill(pid, signal.SIGSTOP)
        self.shell.wait_for_text("Stopped")

    def assertTakesTheTerminalAgain(self):
        """Raw mode is back and the screen redrawn (the shell's lines gone):
        ESC stops the poem at once, with no Enter."""
        self.shell.wait_for(lambda rows: rows[:3] == WARNING and not any("Stopped" in row for row in rows),
                            what="the redraw")
        deadline = time.monotonic() + 10
        while self.shell.terminal_settings()[3] & (termios.ICANON | termios.ECHO):
            self.assertLess(time.monotonic(), deadline, "not in raw mode")
            time.sleep(0.02)
        self.shell.press("Escape")
        self.shell.wait_for(ends_with_farewell, what="the farewell")
        self.shell.type("x")
        self.shell.wait_for(lambda rows: PROMPT in rows, what="the prompt")

    def test_sigstop_then_fg(self):
        self.start_recital()
        pid = self.shell.job_pid()
        self.stop_from_outside(pid)
        self.shell.run("fg")
        self.assertTakesTheTerminalAgain()

    def test_sigstop_then_bg_waits_for_fg(self):
        # In the background the program may not take the terminal: it waits,
        # neither typing over the shell nor stopped by taking the terminal.
        self.start_recital()
        pid = self.shell.job_pid()
        self.stop_from_outside(pid)
        self.shell.run("bg")
        self.shell.run("echo shell goes on")
        rows = self.shell.wait_for(lambda rows: "shell goes on" in rows and at_the_prompt(rows),
                                   what="the shell's own output")
        self.assertIn("Stopped", "".join(rows), "the program drew over the shell")
        self.assertNotEqual(process_state(pid), "T", "the program stopped in the background")
        self.shell.run("fg")
        self.assertTakesTheTerminalAgain()


class PromptPlacementTest(ShellTestCase):
    def test_after_sigterm_during_the_poem(self):
        rows = self.start_recital()
        os.kill(self.shell.job_pid(), signal.SIGTERM)
        rows = self.shell.wait_for(lambda rows: "Terminated" in "".join(rows), what="Terminated")
        notice = next(index for index, row in enumerate(rows) if "Terminated" in row)
        self.assertEqual(rows[notice], "Terminated", "the notice is glued onto the poem")
        self.assertPromptBelow(rows, notice)

    def test_after_the_farewell_no_extra_row(self):
        # The farewell ends with a line end: the prompt follows at once.
        self.start_recital()
        rows = self.end_at_the_farewell()
        self.assertEqual(rows[last_text_row(rows) - 1], FAREWELL[-1])
        self.assertPromptBelow(rows, last_text_row(rows) - 1)


class PipedOutputTest(ShellTestCase):
    def test_output_through_cat_keeps_its_line_starts(self):
        self.shell.run(f"{shlex.quote(BINARY)} | cat")
        rows = self.shell.wait_for(lambda rows: any(BANNER[0] in row for row in rows),
                                   what="the banner")
        self.shell.wait_for(lambda rows: any(row.startswith(BANNER[3]) for row in rows),
                            what="the whole banner")
        rows = self.shell.rows()
        first = next(index for index, row in enumerate(rows) if BANNER[0] in row)
        self.assertEqual(rows[first:first + 4], BANNER, "the lines make a staircase")


if __name__ == "__main__":
    unittest.main()
