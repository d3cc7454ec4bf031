"""Every way out of the program hands the terminal back exactly as it was:
the settings saved before the start, the cursor shown, the whole screen
scrolling."""
import os
import signal
import unittest

from pty_harness import (ENDING_SIGNALS, FAREWELL, FATAL_SIGNALS, OPENING, PROMPT, PtyTestCase,
                         signal_name)


class SignalTest(PtyTestCase):
    def test_each_signal_restores_and_ends_by_that_signal(self):
        for number in ENDING_SIGNALS + FATAL_SIGNALS:
            for phase in ("number entry", "recital"):
                with self.subTest(signal=signal_name(number), phase=phase):
                    program = self.start()
                    if phase == "number entry":
                        program.wait_for_bytes(PROMPT)
                    else:
                        self.start_recital(program)
                    program.send(number)
                    status = program.wait_exit()
                    self.assertTrue(os.WIFSIGNALED(status), f"wait status {status:#x}")
                    self.assertEqual(os.WTERMSIG(status), number)
                    self.assertTerminalRestored(program)

    def test_signals_ignored_at_the_start_stay_ignored(self):
        ignored = [signal.SIGTERM, signal.SIGUSR1, signal.SIGALRM, signal.SIGRTMIN]
        program = self.start(ignored=ignored)
        program.wait_for_bytes(PROMPT)
        for number in ignored:
            program.send(number)
        # Still running and answering keys.
        program.type(b"1\r")
        program.wait_for_bytes(OPENING)
        program.send(signal.SIGINT)
        status = program.wait_exit()
        self.assertEqual(os.WTERMSIG(status), signal.SIGINT)
        self.assertTerminalRestored(program)


class KeyExitTest(PtyTestCase):
    def test_any_key_at_the_farewell(self):
        program = self.start()
        self.start_recital(program)
        program.type(b"\x1b")
        program.wait_for_bytes(FAREWELL)
        program.type(b"x")
        self.assertEqual(os.waitstatus_to_exitcode(program.wait_exit()), 0)
        self.assertTerminalRestored(program)

    def test_break_sequence(self):
        program = self.start()
        program.wait_for_bytes(PROMPT)
        program.type(b"\x03")
        program.wait_for_bytes(b"Hit any key to return to system")
        # Keys typed while the break settles are discarded: keep typing.
        status = program.wait_exit(keep_typing=b"x")
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertTerminalRestored(program)

    def test_failure_restores_and_reports(self):
        # Writing to a full device fails: the program reports it and ends.
        program = self.start(output_path="/dev/full")
        status = program.wait_exit()
        self.assertEqual(os.waitstatus_to_exitcode(status), 1)
        self.assertIn(b"grolk: ", bytes(program.errors))
        self.assertEqual(program.settings_now(), program.settings_before)


if __name__ == "__main__":
    unittest.main()
