"""The terminal's answer to the start-up query, split by a slow link, is
never typed into the speed entry and never stops the poem, however long
the gaps inside it."""
import unittest

from pty_harness import DEVICE_ATTRIBUTES_ANSWER, FAREWELL, OPENING, PROMPT, PtyTestCase

# The answer 150 ms late, cut after its ESC with a gap of 40 ms, or cut
# after four bytes with a gap of 150 ms.
SPLIT_ANSWERS = {
    "after the ESC, 40 ms apart": ((0.15, DEVICE_ATTRIBUTES_ANSWER[:1]), (0.04, DEVICE_ATTRIBUTES_ANSWER[1:])),
    "after four bytes, 150 ms apart": ((0.15, DEVICE_ATTRIBUTES_ANSWER[:4]), (0.15, DEVICE_ATTRIBUTES_ANSWER[4:])),
}


class SplitAnswerTest(PtyTestCase):
    def test_the_entry_reads_only_the_keys_typed(self):
        for name, answer in SPLIT_ANSWERS.items():
            with self.subTest(name):
                program = self.start(answer=answer)
                prompt_end = program.wait_for_bytes(PROMPT)
                program.type(b"35\r")
                program.wait_for_bytes(OPENING, after=prompt_end)
                entry = bytes(program.output[prompt_end:program.output.find(b"\r\n", prompt_end)])
                self.assertEqual(entry.replace(b"\x1b[?25h", b"").replace(b"\x1b[?25l", b""), b"35")

    def test_the_poem_goes_on_with_the_speed_given(self):
        for name, answer in SPLIT_ANSWERS.items():
            with self.subTest(name):
                program = self.start(arguments=("-s", "1"), answer=answer)
                start = program.wait_for_bytes(OPENING)
                # Well past the answer's last piece at speed 1.
                program.wait_for(lambda output: len(output) > start + 5000, what="more of the poem")
                self.assertNotIn(FAREWELL, bytes(program.output), "the answer stopped the poem")
                program.type(b"\x1b")
                program.wait_for_bytes(FAREWELL, after=start)
                program.type(b"x")
                self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
