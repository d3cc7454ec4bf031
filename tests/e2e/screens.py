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
