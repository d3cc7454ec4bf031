"""Asks the terminal on standard input for its progressive keyboard
protocol flags, as a program would at start: the flags query, then the
primary device attributes query, which every terminal answers. Prints
"keyboard flags: N", or "keyboard flags: none" when the terminal answered
only the second query."""
import os
import re
import select
import sys
import termios
import time

FLAGS_ANSWER = re.compile(rb"\x1b\[\?(\d+)u")
DEVICE_ATTRIBUTES_ANSWER = re.compile(rb"\x1b\[\?[\d;]*c")


def query(fd, timeout=5.0):
    """The flags the terminal on `fd` answers, or None when it answers only
    the device attributes query."""
    saved = termios.tcgetattr(fd)
    raw = termios.tcgetattr(fd)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    termios.tcsetattr(fd, termios.TCSANOW, raw)
    try:
        os.write(fd, b"\x1b[?u\x1b[c")
        answer = b""
        deadline = time.monotonic() + timeout
        while not DEVICE_ATTRIBUTES_ANSWER.search(answer):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise TimeoutError(f"no device attributes answer, only {answer!r}")
            answer += os.read(fd, 256)
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
    flags = FLAGS_ANSWER.search(answer)
    return flags.group(1).decode() if flags else None


if __name__ == "__main__":
    flags = query(sys.stdin.fileno())
    print("keyboard flags:", flags if flags is not None else "none")
