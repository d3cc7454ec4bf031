"""The recital in a real terminal at the fastest speed: the opening line,
well-formed poem lines in stanzas, and ESC."""
import re
import unittest

from screens import FAREWELL, WARNING
from tmux_harness import ProgramTestCase, ends_with_farewell

POEM_LINE = re.compile(r"^[A-Z][a-z]*( [a-z]+)*(, [a-z]+( [a-z]+)*)*\.$")


class RecitalTest(ProgramTestCase):
    def test_poem_in_stanzas_stopped_by_esc(self):
        self.start_recital(speed="1")
        self.session.wait_for(lambda rows: rows[0] != WARNING[0], what="the poem to scroll")
        self.session.press("Escape")
        rows = self.session.wait_for(ends_with_farewell, what="the farewell")
        while not rows[-1]:
            rows.pop()
        poem = rows[:-len(FAREWELL)]
        self.assertTrue(poem.pop(), "no stopped line above the farewell")
        poem = poem[1:]  # the top row may be a line cut by the scroll
        for previous, row in zip(poem, poem[1:]):
            self.assertFalse(previous == "" and row == "", "two blank lines in a row")
        stanza = 0
        for row in poem:
            if row:
                self.assertRegex(row, POEM_LINE)
                self.assertLessEqual(len(row), 79)
                stanza += 1
                self.assertLessEqual(stanza, 10, "a stanza of more than ten lines")
            else:
                stanza = 0
        self.assertIn("", poem, "no blank line between stanzas")
        self.session.type("x")
        self.assertEndsCleanly()

    def test_space_stops_the_opening_line(self):
        self.start_recital(speed="600")
        self.session.wait_for_text("Ahe")
        self.session.press("Space")
        rows = self.session.wait_for(ends_with_farewell, what="the farewell")
        self.assertTrue(rows[3].startswith("Ahe") and len(rows[3]) < 23, rows[3])
        self.assertEqual(rows[4:8], FAREWELL)
        self.session.type("x")
        self.assertEndsCleanly()


if __name__ == "__main__":
    unittest.main()
