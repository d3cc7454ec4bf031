"""The manual page: it renders without a warning, and it documents the same
options as --help."""
import os
import re
import shutil
import subprocess
import unittest

from screens import BINARY

PAGE = os.environ.get("GROLK_MANUAL_PAGE", "")
# An option where either text introduces it, at the start of a line and
# alone on it or followed by its description: "-s, --speed=N" or "--seed=X".
OPTION = re.compile(r"^ {2,7}(?:-([A-Za-z]), )?--([a-z-]+)(?:=[A-Z]+)?(?: {2,}|$)")


def options_in(text):
    return {match.groups() for match in map(OPTION.match, text.splitlines()) if match}


def render(*options):
    return subprocess.run(["groff", "-man", *options, PAGE], capture_output=True, text=True,
                          timeout=30, env={**os.environ, "GROFF_NO_SGR": "1"})


class ManualPageTest(unittest.TestCase):
    def setUp(self):
        if not BINARY or not PAGE:
            self.skipTest("GROLK_BINARY or GROLK_MANUAL_PAGE is not set")
        if not shutil.which("groff"):
            self.skipTest("groff is not installed")

    def test_renders_without_warnings(self):
        result = render("-ww", "-z")
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_lists_the_options_of_help(self):
        page = render("-Tascii", "-P-cbou").stdout
        section = page[page.index("\nOPTIONS\n"):page.index("\nEXIT STATUS\n")]
        usage = subprocess.run([BINARY, "--help"], capture_output=True, text=True,
                               timeout=10).stdout
        self.assertGreaterEqual(len(options_in(usage)), 6, usage)
        self.assertEqual(options_in(section), options_in(usage))


if __name__ == "__main__":
    unittest.main()
