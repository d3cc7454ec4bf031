"""The manual page: it renders without a warning and passes mandoc's lint,
it documents the same options as --help with the same limits, and fish's
parser of manual pages reads each option with its own description."""
import os
import re
import shutil
import subprocess
import sys
import unittest

from screens import BINARY

PAGE = os.environ.get("GROLK_MANUAL_PAGE", "")
FISH_PAGE_PARSER = "/usr/share/fish/tools/create_manpage_completions.py"
# What fish's parser should make of the page: each option with its short and
# long name together, and a description that is the option's own.
FISH_COMPLETIONS = [
    "complete -c grolk -s s -l speed -d 'Recite the first pass at reading speed N, "
    "from 1 (fastest) to 600 (slowest)'",
    "complete -c grolk -l seed -d 'Seed the poem from a fixed time of day, "
    "so that it can be recited again'",
    "complete -c grolk -s p -l print -d 'Write one stanza to standard output at once, and exit'",
    "complete -c grolk -s n -l lines -d 'Print N poem lines instead of one stanza; "
    "only with --print'",
    "complete -c grolk -s h -l help -d 'Show the usage and the options on standard output, "
    "and exit'",
    "complete -c grolk -s V -l version -d 'Show the version, the copyright and the licence, "
    "and exit'",
]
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

    def test_mandoc_finds_nothing_to_lint(self):
        if not shutil.which("mandoc"):
            self.skipTest("mandoc is not installed")
        result = subprocess.run(["mandoc", "-Tlint", PAGE], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_fish_reads_each_option_with_its_description(self):
        if not os.path.exists(FISH_PAGE_PARSER):
            self.skipTest("fish's manual page parser is not installed")
        result = subprocess.run([sys.executable, FISH_PAGE_PARSER, "--stdout", PAGE],
                                capture_output=True, text=True, timeout=30)
        completions = [line for line in result.stdout.splitlines() if line.startswith("complete")]
        self.assertEqual(completions, FISH_COMPLETIONS, result.stdout + result.stderr)

    def test_states_the_limit_of_lines_as_the_program_does(self):
        refusal = subprocess.run([BINARY, "-p", "-n", "0"], capture_output=True, text=True,
                                 timeout=10).stderr
        limit = re.search(r"from 1 to (\d+)", refusal).group(1)
        usage = subprocess.run([BINARY, "--help"], capture_output=True, text=True,
                               timeout=10).stdout
        page = render("-Tascii", "-P-cbou").stdout
        self.assertIn(f"(1 to {limit})", usage)
        self.assertIn(f"from 1 to {limit}", page)

    def test_lists_the_options_of_help(self):
        page = render("-Tascii", "-P-cbou").stdout
        section = page[page.index("\nOPTIONS\n"):page.index("\nEXIT STATUS\n")]
        usage = subprocess.run([BINARY, "--help"], capture_output=True, text=True,
                               timeout=10).stdout
        self.assertGreaterEqual(len(options_in(usage)), 6, usage)
        self.assertEqual(options_in(section), options_in(usage))


if __name__ == "__main__":
    unittest.main()
