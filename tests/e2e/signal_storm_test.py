"""Bursts of SIGWINCH from several processes while the program waits for a
key: afterwards it must idle without using the processor."""
import os
import signal
import time
import unittest

from pty_harness import FAREWELL, PROMPT, PtyTestCase

SENDERS = 4
BURSTS = 10
BURST_SECONDS = 0.05


def send_burst(pid):
    """Several processes sending SIGWINCH to `pid` as fast as they can for
    BURST_SECONDS."""
    senders = []
    for _ in range(SENDERS):
        sender = os.fork()
        if sender == 0:
            try:
                end = time.monotonic() + BURST_SECONDS
                while time.monotonic() < end:
                    os.kill(pid, signal.SIGWINCH)
            finally:
                os._exit(0)
        senders.append(sender)
    return senders


class SignalStormTest(PtyTestCase):
    def storm_then_idle(self, program):
        for _ in range(BURSTS):
            senders = send_burst(program.pid)
            # Keep reading the redraws, so that no write of theirs waits.
            while senders:
                program.pump(0.005)
                senders = [pid for pid in senders if os.waitpid(pid, os.WNOHANG)[0] == 0]
            program.settle(quiet=0.05)
        program.settle()
        before = program.cpu_seconds_so_far()
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            program.pump(0.05)
        self.assertLess(program.cpu_seconds_so_far() - before, 0.1,
                        "the program keeps using the processor after the storm")

    def test_storm_at_the_prompt_and_at_the_farewell(self):
        program = self.start()
        program.wait_for_bytes(PROMPT)
        self.storm_then_idle(program)
        self.start_recital(program)
        program.type(b"\x1b")
        program.wait_for_bytes(FAREWELL)
        self.storm_then_idle(program)
        # Still answering keys.
        program.type(b"x")
        self.assertEqual(os.waitstatus_to_exitcode(program.wait_exit()), 0)
        self.assertTerminalRestored(program)


if __name__ == "__main__":
    unittest.main()
