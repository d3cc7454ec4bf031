"""Standard input and output that are not a terminal: the input's bytes are
keys and its end ends the program where it waits for a key; the output is
plain text with no escape sequences; a closed output ends the program
quietly."""
import os
import re
import subprocess
import time
import unittest

from screens import BANNER, BINARY, FAREWELL, HINT, OPENING, WARNING
POEM_LINE = re.compile(r"^[A-Z][a-z]*( [a-z]+)*(, [a-z]+( [a-z]+)*)*\.$")


class NotATerminalTest(unittest.TestCase):
    # The command that runs the program (another build's tests run it
    # through a runner of their own).
    command = [BINARY]

    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")

    def run_program(self, keys, timeout=10):
        """Runs the program on piped input and output; returns the exit
        status and the output."""
        result = subprocess.run(self.command, input=keys, capture_output=True, timeout=timeout)
        self.assertEqual(result.stderr, b"")
        self.assertNotIn(b"\x1b", result.stdout)
        return result.returncode, result.stdout.decode("ascii")

    def assertPoem(self, lines):
        for line in lines:
            if line:
                self.assertRegex(line, POEM_LINE)
                self.assertLessEqual(len(line), 79)

    def test_closed_output_ends_quietly(self):
        # printf '1\r' | grolk | head -c 2000
        program = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        program.stdin.write(b"1\r")
        program.stdin.close()
        head = b""
        while len(head) < 2000:
            chunk = program.stdout.read(2000 - len(head))
            self.assertTrue(chunk, "the output ended early")
            head += chunk
        program.stdout.close()
        self.assertEqual(program.wait(timeout=10), 0)
        self.assertEqual(program.stderr.read(), b"")
        program.stderr.close()
        self.assertNotIn(b"\x1b", head)
        lines = head.decode("ascii").split("\n")
        self.assertEqual(lines[:4], BANNER)
        self.assertEqual(lines[4], HINT + "? 1")
        self.assertEqual(lines[5:8], WARNING)
        self.assertEqual(lines[8:10], OPENING)
        self.assertPoem(lines[10:-1])  # the last line is cut off

    def test_input_at_its_end_in_the_number_entry(self):
        for keys in (b"", b"12"):
            with self.subTest(keys=keys):
                status, output = self.run_program(keys)
                self.assertEqual(status, 0)
                self.assertEqual(output, "\n".join(BANNER) + "\n" + HINT + "? " + keys.decode())

    def test_closed_standard_descriptors_behave_as_dev_null(self):
        # grolk <&- ends after the prompt, as grolk </dev/null does.
        prompt = "\n".join(BANNER) + "\n" + HINT + "? "
        for closed, output in (((0,), prompt), ((0, 1, 2), ""), ((1,), ""), ((2,), prompt)):
            with self.subTest(closed=closed):
                result = subprocess.run(
                    self.command, stdin=subprocess.DEVNULL, capture_output=True, timeout=10,
                    preexec_fn=lambda: [os.close(fd) for fd in closed])
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout.decode("ascii"), output)
                self.assertEqual(result.stderr, b"")

    def run_pass(self, last_key):
        """Types 1 and Enter, stops the poem once it has begun (the opening
        line drops a key typed any sooner), answers the farewell with
        `last_key` and ends the input; returns the exit status and output."""
        program = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(program.stderr.close)
        self.addCleanup(program.stdout.close)
        self.addCleanup(program.wait)
        self.addCleanup(program.kill)
        program.stdin.write(b"1\r")
        program.stdin.flush()
        output = b""
        while output.count(b"\n") < 11:
            chunk = os.read(program.stdout.fileno(), 4096)
            self.assertTrue(chunk, "the output ended early")
            output += chunk
        # ESC and a key that follows at once would be one Alt key.
        program.stdin.write(b"\x1b")
        program.stdin.flush()
        time.sleep(0.2)
        program.stdin.write(last_key)
        program.stdin.close()
        output += program.stdout.read()
        self.assertEqual(program.stderr.read(), b"")
        program.wait(timeout=10)
        self.assertNotIn(b"\x1b", output)
        return program.returncode, output.decode("ascii")

    def test_whole_pass_from_piped_keys(self):
        status, output = self.run_pass(b"x")
        self.assertEqual(status, 0)
        lines = output.split("\n")
        self.assertEqual(lines[5:10], WARNING + OPENING)
        self.assertPoem(lines[10:-6])
        self.assertTrue(lines[-6], "no stopped line above the farewell")
        self.assertEqual(lines[-5:], FAREWELL + [""])

    def test_input_at_its_end_in_the_farewell(self):
        # R restarts; the second prompt finds no more keys.
        status, output = self.run_pass(b"R")
        self.assertEqual(status, 0)
        self.assertIn("\n".join(FAREWELL) + "\n" + "\n".join(BANNER), output)
        self.assertTrue(output.endswith(HINT + "? "), output[-100:])


if __name__ == "__main__":
    unittest.main()
