"""A terminal that says it is dumb (TERM=dumb, as an editor's shell buffer
does): the whole pass as plain text, with no escape sequence and so no
keyboard query, each line end CR LF, the keys still read one at a time
(ESC stops the poem at once, with no Enter), and the settings put back."""
import os
import unittest
from unittest import mock

from pty_harness import FAREWELL, PROMPT, PtyTestCase


class DumbTerminalTest(PtyTestCase):
    def test_a_dumb_terminal_gets_a_whole_pass_as_plain_text(self):
        with mock.patch.dict(os.environ, {"TERM": "dumb"}):
            program = self.start(controlling=True)
        self.start_recital(program, speed=b"35")
        program.type(b"\x1b")
        program.wait_for_bytes(FAREWELL)
        program.type(b"x")
        self.assertEqual(program.wait_exit(), 0)
        output = bytes(program.output)
        self.assertIn(PROMPT, output)
        self.assertNotIn(b"\x1b", output)
        self.assertNotIn(b"\n", output.replace(b"\r\n", b""), "a line end without its CR")
        self.assertEqual(program.settings_now(), program.settings_before,
                         "terminal settings not restored")


if __name__ == "__main__":
    unittest.main()
