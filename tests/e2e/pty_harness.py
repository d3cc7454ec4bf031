"""Runs the real grolk binary on a pseudo-terminal of the test's own, so that
a test can send it signals, read the raw bytes it writes, compare the
terminal's settings and hang the terminal up."""
import fcntl
import os
import re
import resource
import select
import signal
import struct
import termios
import time
import unittest

from screens import BINARY, FAREWELL as FAREWELL_LINES, OPENING as OPENING_LINES

# Signals whose default action ends the process, besides the crashes, and
# which the program ends by after handing the terminal back.
ENDING_SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP,
                  signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGSYS, signal.SIGTRAP,
                  signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPOLL,
                  signal.SIGPWR, signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMIN + 1,
                  signal.SIGRTMAX]
FATAL_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGABRT]

# Signals whose disposition the child must start with at its default, even
# if the test runner ignores them.
HANDLED_SIGNALS = ENDING_SIGNALS + [signal.SIGTSTP, signal.SIGPIPE]

SHOW_CURSOR = b"\x1b[?25h"
HIDE_CURSOR = b"\x1b[?25l"
SCROLL_REGION = re.compile(rb"\x1b\[[0-9;]*r")

# The last bytes of the output that the tests look at.
PROMPT = b"? "
OPENING = OPENING_LINES[0].encode()
FAREWELL = FAREWELL_LINES[-1].encode()

# The primary device attributes query, and the answer every terminal gives.
DEVICE_ATTRIBUTES_QUERY = b"\x1b[c"
DEVICE_ATTRIBUTES_ANSWER = b"\x1b[?62;22c"


class PtyProgram:
    """grolk with its standard input and output on a fresh 80x25
    pseudo-terminal (or its output elsewhere), in a process group of its
    own, with or without the terminal as its controlling terminal. Like
    every terminal, it answers the device attributes query: with `answer`,
    a list of pieces (seconds to wait before it, bytes), as a slow link
    might deliver it."""

    def __init__(self, controlling=False, output_path=None, ignored=(), arguments=(),
                 answer=((0, DEVICE_ATTRIBUTES_ANSWER),)):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.settings_before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.status = None
        self.rusage = None
        error_read, error_write = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            self._exec_child(controlling, output_path, ignored, arguments, error_write)
        os.close(error_write)
        self.error_pipe = error_read
        self.errors = bytearray()
        self.answer = answer
        self.attributes_answered = False

    def _exec_child(self, controlling, output_path, ignored, arguments, error_write):
        try:
            if controlling:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            else:
                os.setpgid(0, 0)
            for number in HANDLED_SIGNALS:
                signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            output = os.open(output_path, os.O_WRONLY) if output_path else self.slave
            os.dup2(self.slave, 0)
            os.dup2(output, 1)
            os.dup2(error_write, 2)
            os.closerange(3, 256)
            os.execv(BINARY, [BINARY, *arguments])
        finally:
            os._exit(127)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        for fd in (self.master, self.slave, self.error_pipe):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass

    def pump(self, timeout=0.05):
        """Collects what the program has written, waiting at most `timeout`."""
        sources = [fd for fd in (self.master, self.error_pipe) if fd is not None]
        ready, _, _ = select.select(sources, [], [], timeout)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if fd == self.master:
                self.output += data
                self.answer_device_attributes(len(data))
            elif data:
                self.errors += data
            else:
                os.close(self.error_pipe)
                self.error_pipe = None

    def answer_device_attributes(self, new):
        """Answers the program's device attributes query, once, as soon as it
        has been read (in the `new` bytes at the output's end)."""
        start = len(self.output) - new - len(DEVICE_ATTRIBUTES_QUERY)
        if not self.attributes_answered and self.output.find(DEVICE_ATTRIBUTES_QUERY, max(start, 0)) >= 0:
            for delay, piece in self.answer:
                time.sleep(delay)
                os.write(self.master, piece)
            self.attributes_answered = True

    def drain(self):
        """Collects everything the program wrote before it ended."""
        while True:
            collected = len(self.output) + len(self.errors)
            open_error_pipe = self.error_pipe is not None
            self.pump(0)
            if (len(self.output) + len(self.errors) == collected
                    and open_error_pipe == (self.error_pipe is not None)):
                return

    def wait_for(self, condition, timeout=10.0, what="the output"):
        """Waits until condition(output) holds."""
        deadline = time.monotonic() + timeout
        while not condition(bytes(self.output)):
            self.fail_after(deadline, what)
            self.pump()

    def fail_after(self, deadline, what):
        """Fails the wait for `what`, with the last output, once past `deadline`."""
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}; output ends "
                                 f"{bytes(self.output[-300:])!r}")

    def wait_for_bytes(self, text, after=0, timeout=10.0):
        """Waits until `text` appears in the output past offset `after`;
        returns the offset just past it. Each pass looks only at what came
        since the last, so that a flood of output is read in linear time."""
        deadline = time.monotonic() + timeout
        start = after
        while (found := self.output.find(text, start)) < 0:
            self.fail_after(deadline, repr(text))
            start = max(after, len(self.output) - len(text) + 1)
            self.pump()
        return found + len(text)

    def type(self, data):
        os.write(self.master, data)

    def send(self, number):
        os.kill(self.pid, number)

    def hang_up(self):
        """Closes the terminal: the master side and the test's own slave."""
        os.close(self.master)
        os.close(self.slave)
        self.master = self.slave = None

    def wait_exit(self, timeout=10.0, keep_typing=None):
        """Waits for the program to end, typing `keep_typing` every 100 ms
        if given; returns its wait status."""
        deadline = time.monotonic() + timeout
        next_key = time.monotonic()
        while True:
            if keep_typing and time.monotonic() >= next_key:
                self.type(keep_typing)
                next_key += 0.1
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = status, rusage
                self.drain()
                return status
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end; output ends "
                                     f"{bytes(self.output[-300:])!r}")
            if self.master is not None:
                self.pump(0.01)
            else:
                time.sleep(0.005)

    def wait_stopped(self, timeout=10.0):
        """Waits until the program has stopped (SIGTSTP)."""
        deadline = time.monotonic() + timeout
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG | os.WUNTRACED)
            if pid == self.pid and os.WIFSTOPPED(status):
                return
            if time.monotonic() > deadline:
                raise AssertionError("the program did not stop")
            self.pump(0.01)

    def cpu_seconds(self):
        return self.rusage.ru_utime + self.rusage.ru_stime

    def cpu_seconds_so_far(self):
        """The processor time the running program has used."""
        with open(f"/proc/{self.pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def settle(self, quiet=0.2, timeout=10.0):
        """Collects the output until the program has written nothing for
        `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            collected = len(self.output)
            self.pump(quiet)
            if len(self.output) == collected:
                return
        raise AssertionError("the program kept writing")

    def takes_output(self):
        """False once the terminal has no room for more output: the test
        has stopped reading it and the program has filled it."""
        return bool(select.select([], [self.slave], [], 0)[1])

    def settings_now(self):
        return termios.tcgetattr(self.slave)


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"signal {number}"


def cursor_shown_at_end(output):
    return output.rfind(SHOW_CURSOR) > output.rfind(HIDE_CURSOR)


def scroll_region_reset_at_end(output):
    regions = SCROLL_REGION.findall(output)
    return not regions or regions[-1] in (b"\x1b[r", b"\x1b[;r")


class PtyTestCase(unittest.TestCase):
    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")

    def start(self, **options):
        program = PtyProgram(**options)
        self.addCleanup(program.close)
        return program

    def start_recital(self, program, speed=b"1"):
        """Answers the prompt and waits until the poem has begun."""
        program.wait_for_bytes(PROMPT)
        program.type(speed + b"\r")
        start = program.wait_for_bytes(OPENING)
        # The opening line's end and a first poem character have come.
        program.wait_for(lambda output: len(output) > start + 8, what="the poem")

    def assertTerminalRestored(self, program):
        self.assertEqual(program.settings_now(), program.settings_before,
                         "terminal settings not restored")
        output = bytes(program.output)
        self.assertTrue(cursor_shown_at_end(output), f"cursor left hidden: {output[-200:]!r}")
        self.assertTrue(scroll_region_reset_at_end(output),
                        f"scroll region not reset: {output[-200:]!r}")
