"""The terminal's open file description that grolk shares with its shell and
the shell's other jobs: its flags never change, whatever ends the program,
so that a neighbour writing to the same terminal loses nothing. And keys
are read while the program waits: ESC and another key inside one
character's wait are two keys."""
import fcntl
import os
import re
import signal
import subprocess
import time
import unittest

from pty_harness import PROMPT, PtyTestCase
from screens import BANNER as BANNER_LINES

BANNER = BANNER_LINES[0].encode()
LAST_LINE = re.compile(rb"(?<![0-9])300000\n")


def nonblocking(fd):
    return bool(fcntl.fcntl(fd, fcntl.F_GETFL) & os.O_NONBLOCK)


class SharedDescriptionTest(PtyTestCase):
    def test_the_shared_description_stays_blocking_while_running_and_after_sigkill(self):
        program = self.start()
        program.wait_for_bytes(PROMPT)
        self.assertFalse(nonblocking(program.slave), "non-blocking at the prompt")
        self.start_recital(program)
        self.assertFalse(nonblocking(program.slave), "non-blocking during the poem")
        program.send(signal.SIGKILL)
        program.wait_exit()
        self.assertFalse(nonblocking(program.slave), "non-blocking after SIGKILL")

    def test_a_background_job_writing_to_the_same_terminal_loses_nothing(self):
        program = self.start()
        self.start_recital(program)
        writer = subprocess.Popen(["seq", "1", "300000"], stdin=subprocess.DEVNULL,
                                  stdout=program.slave, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while writer.poll() is None and time.monotonic() < deadline:
            program.pump(0.01)
        self.assertEqual(writer.wait(timeout=1), 0, writer.stderr.read().decode())
        # The job's last line, read off the terminal (raw mode writes its line
        # end as it is; a typed character may stand right before it).
        program.wait_for(lambda output: LAST_LINE.search(output), what="the job's last line")


class KeysDuringAWaitTest(PtyTestCase):
    def test_esc_and_r_inside_one_characters_wait_stop_the_poem_and_start_again(self):
        program = self.start()
        self.start_recital(program, speed=b"600")
        # Right after a character, both keys fall inside its 180 ms wait.
        shown = len(program.output)
        program.wait_for(lambda output: len(output) > shown, what="the next character")
        program.type(b"\x1b")
        time.sleep(0.06)
        program.type(b"R")
        farewell_end = program.wait_for_bytes(b"any other key to end...")
        program.wait_for_bytes(BANNER, after=farewell_end, timeout=5)


if __name__ == "__main__":
    unittest.main()
