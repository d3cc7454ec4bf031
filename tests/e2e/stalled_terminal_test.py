"""A terminal that has stopped reading the program's output (a stalled
emulator, a paused connection): every way out still ends the program within
about a second, and hands the terminal's settings back."""
import os
import signal
import time
import unittest

from pty_harness import PtyTestCase, signal_name


class StalledTerminalTest(PtyTestCase):
    def stall(self, program):
        """Stops reading, and fills the terminal with redraws until it
        takes no more."""
        deadline = time.monotonic() + 10
        while program.takes_output():
            self.assertLess(time.monotonic(), deadline, "the terminal did not fill up")
            program.send(signal.SIGWINCH)
            time.sleep(0.02)

    def test_each_way_out_ends_promptly(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGUSR1,
                       signal.SIGSEGV):
            with self.subTest(signal=signal_name(number)):
                program = self.start()
                self.start_recital(program)
                self.stall(program)
                sent = time.monotonic()
                program.send(number)
                deadline = sent + 1.5
                while (ended := os.waitpid(program.pid, os.WNOHANG))[0] == 0:
                    self.assertLess(time.monotonic(), deadline, "the program did not end")
                    time.sleep(0.01)
                program.status = ended[1]
                self.assertTrue(os.WIFSIGNALED(program.status), f"wait status {program.status:#x}")
                self.assertEqual(os.WTERMSIG(program.status), number)
                self.assertEqual(program.settings_now(), program.settings_before,
                                 "terminal settings not restored")


if __name__ == "__main__":
    unittest.main()
