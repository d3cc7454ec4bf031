"""The program under test and the texts it shows, shared by the end-to-end
tests."""
import os

BINARY = os.environ.get("GROLK_BINARY", "")

BANNER = [
    "GROLK POETRY GENERATOR FOR PC-DOS/MS-DOS",
    "(Written by the Grolk developers, December 2026)",
    "",
    "Select a number between 1 and 600 to regulate reading speed",
]
HINT = "(1 for PC/XT, around 35 for a 486 and up to 600 for a Pentium II CPU)"
WARNING = [
    "(Note: Reading Grolk poetry is known to cause insanity!)",
    "(Press ESC to stop the torture!)",
    "",
]
OPENING = ["Ahem... *clears throat*", ""]
FAREWELL = [
    "",
    "I hope you survived the Grolk Poetry!",
    "",
    "Select (R) to Restart or any other key to end...",
]

# The poem of the clock reading 12:34:56.78 (--seed 45296.78) on the first
# pass: stanzas of 4, 3 and 1 lines, then the start of a stanza of 6; the
# in-process tests read the same file.
SEEDED_SECONDS = "45296.78"
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                       "seeded_poem.txt")) as poem_file:
    SEEDED_POEM = poem_file.read().split("\n")[:-1]
