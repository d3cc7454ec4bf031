"""The command line of the real binary: good and bad command lines with
their status, standard output and standard error, the seeded --print, and
a terminal that a refusal or --print leaves untouched."""
import os
import pty
import re
import subprocess
import termios
import unittest

from screens import BINARY, SEEDED_POEM, SEEDED_SECONDS

VERSION = os.environ.get("GROLK_VERSION", "")
VERSION_TEXT = (f"grolk {VERSION}\n"
                "Copyright (C) 2026 The Grolk developers\n"
                "License MIT <https://spdx.org/licenses/MIT.html>: you may change and share it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n")
TRY_HELP = "Try 'grolk --help' for more information.\n"
POEM_LINE = re.compile(r"^[A-Z][a-z]*( [a-z]+)*(, [a-z]+( [a-z]+)*)*\.$")
# The seeded poem's first stanza.
FIRST_STANZA = SEEDED_POEM[:4]

# Command lines that --print answers: the options, then the exact output.
NINTH_LINE = "A panegyric of writhing epistle coagulates slowly."
PRINTED = [
    (["--print", "--seed", SEEDED_SECONDS], FIRST_STANZA),
    (["-p", "--seed=" + SEEDED_SECONDS], FIRST_STANZA),
    (["--seed", SEEDED_SECONDS, "-p", "-n", "1"], SEEDED_POEM[:1]),
    (["--seed", SEEDED_SECONDS, "-pn5"], SEEDED_POEM[:6]),
    # The eighth line closes a stanza: no blank line after it.
    (["--seed", SEEDED_SECONDS, "--print", "--lines", "8"], SEEDED_POEM[:10]),
    (["--seed", SEEDED_SECONDS, "--pr", "--li=9"], SEEDED_POEM + [NINTH_LINE]),
]

# Command lines that are refused: the options, then the first line on stderr.
REFUSED = [
    (["--bogus"], "grolk: unknown option '--bogus'"),
    (["--bogus=1"], "grolk: unknown option '--bogus'"),
    (["-x"], "grolk: unknown option '-x'"),
    (["-px"], "grolk: unknown option '-x'"),
    (["--s", "5"], "grolk: option '--s' is ambiguous; possibilities: '--speed' '--seed'"),
    (["--s=1"], "grolk: option '--s' is ambiguous; possibilities: '--speed' '--seed'"),
    (["--help=yes"], "grolk: option '--help' takes no value"),
    (["-s"], "grolk: option '-s' needs a value"),
    (["--speed"], "grolk: option '--speed' needs a value"),
    (["--seed"], "grolk: option '--seed' needs a value"),
    (["-p", "-n"], "grolk: option '-n' needs a value"),
    (["poem"], "grolk: unexpected argument 'poem'"),
    (["--", "-s"], "grolk: unexpected argument '-s'"),
    (["-s", "0"], "grolk: invalid speed '0': give a number from 1 to 600"),
    (["-s", "600.1"], "grolk: invalid speed '600.1': give a number from 1 to 600"),
    (["-s", ""], "grolk: invalid speed '': give a number from 1 to 600"),
    (["--speed=35abc"], "grolk: invalid speed '35abc': give a number from 1 to 600"),
    (["-s", "1e39"], "grolk: invalid speed '1e39': give a number from 1 to 600"),
    (["-s", "1.5%"], "grolk: invalid speed '1.5%': give a number from 1 to 600"),
    (["--seed", "86400"], "grolk: invalid seed '86400': give seconds since midnight, 0 to 86399.99"),
    (["--seed", "-1"], "grolk: invalid seed '-1': give seconds since midnight, 0 to 86399.99"),
    (["--seed", "1.234"], "grolk: invalid seed '1.234': give seconds since midnight, 0 to 86399.99"),
    (["--seed", "1."], "grolk: invalid seed '1.': give seconds since midnight, 0 to 86399.99"),
    (["--seed", ".5"], "grolk: invalid seed '.5': give seconds since midnight, 0 to 86399.99"),
    (["--seed", "1e3"], "grolk: invalid seed '1e3': give seconds since midnight, 0 to 86399.99"),
    (["--seed", "\x1b[2J\n"], "grolk: invalid seed '?[2J?': give seconds since midnight, 0 to 86399.99"),
    (["-p", "-n", "0"], "grolk: invalid line count '0': give a whole number from 1 to 2147483647"),
    (["-p", "-n", "2x"], "grolk: invalid line count '2x': give a whole number from 1 to 2147483647"),
    (["-p", "-n", "2147483648"],
     "grolk: invalid line count '2147483648': give a whole number from 1 to 2147483647"),
    (["-n", "3"], "grolk: --lines needs --print"),
    (["-p", "-s", "35"], "grolk: --speed cannot be used with --print, which does not pace"),
    # The first bad option is named; --help after it does not rescue it.
    (["-x", "--help"], "grolk: unknown option '-x'"),
]


def run(arguments, stdout=subprocess.PIPE):
    return subprocess.run([BINARY, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, text=True, timeout=10)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")

    def test_help_and_version(self):
        help_text = run(["--help"]).stdout
        self.assertTrue(help_text.startswith("Usage: grolk [OPTION]...\n"), help_text)
        self.assertIn("from 1 (fastest) to 600\n                   (slowest)", help_text)
        self.assertRegex(help_text, r"\n\nHome page, and where to report bugs: <https://[^>]+>\n$")
        for arguments, expected in ((["-h"], help_text), (["--he"], help_text),
                                    (["--help", "--bogus"], help_text),
                                    (["-V"], VERSION_TEXT), (["--version"], VERSION_TEXT)):
            with self.subTest(arguments=arguments):
                result = run(arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, expected, ""))

    def test_print_writes_the_seeded_poem(self):
        for arguments, lines in PRINTED:
            with self.subTest(arguments=arguments):
                result = run(arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, "\n".join(lines) + "\n", ""))

    def test_print_from_the_clock_gives_one_stanza(self):
        result = run(["--print"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.splitlines()
        self.assertTrue(1 <= len(lines) <= 10, lines)
        for line in lines:
            self.assertRegex(line, POEM_LINE)

    def test_bad_command_lines(self):
        for arguments, complaint in REFUSED:
            with self.subTest(arguments=arguments):
                result = run(arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, "", complaint + "\n" + TRY_HELP))

    def test_output_into_a_full_disk_fails_with_the_reason(self):
        for arguments in (["--help"], ["-V"], ["-p"], ["-p", "-n", "100"]):
            with self.subTest(arguments=arguments), open("/dev/full", "w") as full:
                result = run(arguments, stdout=full)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, "grolk: write error: No space left on device\n"))


class UntouchedTerminalTest(unittest.TestCase):
    """A refusal and --print on a terminal: its settings stay as they were
    and the only bytes on it are the plain text."""

    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        self.controller, self.terminal = pty.openpty()
        self.addCleanup(os.close, self.controller)
        self.addCleanup(os.close, self.terminal)

    def run_on_terminal(self, arguments):
        """Runs the program with the terminal as its input and output (and
        standard error when `arguments` are refused); returns the status
        and the bytes the terminal received."""
        before = termios.tcgetattr(self.terminal)
        status = subprocess.run([BINARY, *arguments], stdin=self.terminal, stdout=self.terminal,
                                stderr=self.terminal, timeout=10).returncode
        self.assertEqual(termios.tcgetattr(self.terminal), before)
        received = b""
        os.set_blocking(self.controller, False)
        try:
            while chunk := os.read(self.controller, 65536):
                received += chunk
        except BlockingIOError:
            pass
        return status, received

    def test_refusal_and_print_leave_the_terminal_alone(self):
        status, received = self.run_on_terminal(["--speed", "700"])
        self.assertEqual(status, 2)
        self.assertEqual(received.decode(), (
            "grolk: invalid speed '700': give a number from 1 to 600\n" + TRY_HELP
        ).replace("\n", "\r\n"))
        status, received = self.run_on_terminal(["--print", "--seed", SEEDED_SECONDS])
        self.assertEqual(status, 0)
        self.assertEqual(received.decode(), "\r\n".join(FIRST_STANZA) + "\r\n")


if __name__ == "__main__":
    unittest.main()
