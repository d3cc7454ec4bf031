"""--speed and --seed in a real terminal: the first pass starts at the
warning with the seeded poem, and the pass after R asks for the speed."""
import unittest

from screens import OPENING, SEEDED_POEM, SEEDED_SECONDS, WARNING
from tmux_harness import BANNER_AND_PROMPT, ProgramTestCase, ends_with_farewell


class SpeedOptionTest(ProgramTestCase):
    arguments = ("--speed", "10", "--seed", SEEDED_SECONDS)

    def test_first_pass_skips_the_prompt_and_recites_the_seeded_poem(self):
        poem_rows = len(WARNING) + len(OPENING) + len(SEEDED_POEM)
        rows = self.session.wait_for(lambda rows: rows[poem_rows], timeout=30,
                                     what="the seeded poem")
        self.assertEqual(rows[:poem_rows], WARNING + OPENING + SEEDED_POEM)
        self.session.press("Escape")
        self.session.wait_for(ends_with_farewell, what="the farewell")
        self.session.type("R")
        rows = self.session.wait_for(lambda rows: rows[:5] == BANNER_AND_PROMPT,
                                     what="the banner of the second pass")
        self.assertEqual(rows[5:], [""] * 20)
        self.start_recital()
        self.assertRecitalEndsCleanly()


if __name__ == "__main__":
    unittest.main()
