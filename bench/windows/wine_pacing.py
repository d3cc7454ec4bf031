#!/usr/bin/env python3
"""The pacing of grolk.exe under Wine: the median interval between typed
characters at the speeds asked for, against the nominal speed x 300 us.

  bench/windows/wine_pacing.py WINE_RUN GROLK_EXE [SPEED...] [--seconds S]

WINE_RUN is the Windows build's runner (build/windows/wine_run). The
program runs on a pseudo-terminal of its own, which Wine's console draws
on, with the seeded poem; each read of the terminal is stamped as it
arrives, and the median is taken of the intervals between characters
typed after the warning, each drawn on its own. Line and stanza ends wait
longer, which the median leaves aside. A benchmark, not a test: it prints, and fails
only when the program cannot be run."""
import argparse
import os
import pty
import re
import select
import signal
import statistics
import sys
import time

# One delay unit is a microsecond; a character waits speed x 300 units.
UNITS_PER_CHARACTER = 300
SEED = "45296.78"
ESCAPE_SEQUENCE = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[@-Z\\-_])")
# The warning's last line, which the program writes whole.
WARNING_END = b"(Press ESC to stop the torture!)"
SPACE = b"\x1b[K\x1b[1C"


def stamped_reads(command, seconds):
    """Runs `command` on a pseudo-terminal for `seconds`; its output as
    (arrival time, bytes) pairs."""
    pid, master = pty.fork()
    if pid == 0:
        os.execv(command[0], command)
    reads = []
    deadline = time.monotonic() + seconds
    try:
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            reads.append((time.monotonic(), chunk))
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
    return reads


def typed_characters(chunk):
    """How many typed characters one read of Wine's console shows: its
    printable characters, and each space, which Wine's console draws as an
    erase and a step to the right."""
    spaces = chunk.count(SPACE)
    text = ESCAPE_SEQUENCE.sub(b"", chunk)
    return spaces + sum(1 for byte in text if 0x20 <= byte < 0x7F)


def character_intervals(reads):
    """The interval between each two reads after the warning that show one
    typed character each, one after the other. A read that shows more than
    one (Wine's console drew late, and drew them together) tells nothing
    of the program's pacing, nor does the interval after it."""
    intervals = []
    previous = None
    counting = False
    for arrived, chunk in reads:
        if not counting:
            counting = WARNING_END in chunk
            continue
        count = typed_characters(chunk)
        if count == 0:
            continue
        if count == 1 and previous is not None:
            intervals.append(arrived - previous)
        previous = arrived if count == 1 else None
    return intervals


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("wine_run")
    parser.add_argument("program")
    parser.add_argument("speeds", nargs="*", type=int, default=[35, 100])
    parser.add_argument("--seconds", type=float, default=20.0)
    options = parser.parse_args()
    print(f"{'speed':>5} {'nominal ms':>10} {'median ms':>9} {'off %':>6} {'characters':>10}")
    for speed in options.speeds:
        command = [options.wine_run, options.program, "--speed", str(speed), "--seed", SEED]
        intervals = character_intervals(stamped_reads(command, options.seconds))
        if len(intervals) < 20:
            sys.exit(f"speed {speed}: only {len(intervals)} characters typed")
        nominal = speed * UNITS_PER_CHARACTER / 1000.0
        median = statistics.median(intervals) * 1000.0
        print(f"{speed:>5} {nominal:>10.2f} {median:>9.3f} {100 * (median / nominal - 1):>6.2f} "
              f"{len(intervals):>10}")


if __name__ == "__main__":
    main()
