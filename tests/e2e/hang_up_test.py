"""When the terminal goes away the program ends within a second, in every
phase, without spinning and without waiting for SIGHUP."""
import time
import unittest

from pty_harness import FAREWELL, PROMPT, PtyTestCase


def in_number_entry(test, program):
    program.wait_for_bytes(PROMPT)


def enter_slowest_speed(program):
    program.wait_for_bytes(PROMPT)
    program.type(b"600\r")


def in_warning_idle(test, program):
    enter_slowest_speed(program)
    program.wait_for_bytes(b"(Press ESC to stop the torture!)")


def in_fast_recital(test, program):
    test.start_recital(program, speed=b"1")


def in_slow_recital(test, program):
    # 180 ms between characters of the opening line: the hang-up most
    # likely comes in a delay.
    enter_slowest_speed(program)
    program.wait_for_bytes(b"Ah")


def in_farewell(test, program):
    test.start_recital(program, speed=b"1")
    program.type(b"\x1b")
    program.wait_for_bytes(FAREWELL)


PHASES = [in_number_entry, in_warning_idle, in_fast_recital, in_slow_recital, in_farewell]


class HangUpTest(PtyTestCase):
    def test_hang_up_ends_the_program_promptly(self):
        # Without a controlling terminal no SIGHUP comes: the program must
        # notice the hang-up itself.
        for controlling in (False, True):
            for phase in PHASES:
                with self.subTest(phase=phase.__name__, controlling_terminal=controlling):
                    program = self.start(controlling=controlling)
                    phase(self, program)
                    program.hang_up()
                    hung_up = time.monotonic()
                    program.wait_exit(timeout=10)
                    self.assertLess(time.monotonic() - hung_up, 1.0, "slow to end")
                    self.assertLess(program.cpu_seconds(), 0.3, "spent processor time")


if __name__ == "__main__":
    unittest.main()
