"""A flood of keys on a pseudo-terminal: at most 15 keys wait, so the stop
key is reached within 16 characters however many keys came before it, a
paste at the prompt keeps its first 255 characters and rings the bell for
the rest, and resident memory stays bounded whatever arrives."""
import fcntl
import os
import re
import unittest
from unittest import mock

from pty_harness import FAREWELL, PROMPT, PtyTestCase
from screens import FAREWELL as FAREWELL_LINES, WARNING

FAREWELL_FIRST_LINE = FAREWELL_LINES[1].encode()
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


class KeyFloodTest(PtyTestCase):
    def flood(self, program, data):
        """Types `data` as fast as the terminal takes it, reading the
        program's output meanwhile so that neither side blocks."""
        flags = fcntl.fcntl(program.master, fcntl.F_GETFL)
        fcntl.fcntl(program.master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        try:
            view = memoryview(data)
            while view:
                try:
                    view = view[os.write(program.master, view[:4096]):]
                except BlockingIOError:
                    program.pump(0.005)
        finally:
            fcntl.fcntl(program.master, fcntl.F_SETFL, flags)

    def memory_kb(self, program, field):
        with open(f"/proc/{program.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise AssertionError(f"no {field} for the program")

    def sanitized(self, program):
        """Whether the program runs under AddressSanitizer: g++ links its
        runtime as a library, clang into the program itself."""
        with open(f"/proc/{program.pid}/exe", "rb") as executable:
            return b"__asan_init" in executable.read()

    def start_for_memory(self):
        """Starts the program for a memory measure. Under AddressSanitizer,
        freed memory is held back from reuse for a while (its quarantine),
        which would count every allocation ever made, and stack frames get
        heap memory of their own; the measure asks for neither. Other
        builds ignore the options."""
        options = os.environ.get("ASAN_OPTIONS", "")
        own = "quarantine_size_mb=0:detect_stack_use_after_return=0"
        with mock.patch.dict(os.environ, {"ASAN_OPTIONS": f"{options}:{own}"}):
            return self.start()

    def assertMemoryStaysBounded(self, program, resident_before):
        peak = self.memory_kb(program, "VmHWM")
        # A sanitizer's own bookkeeping is far larger than the program's.
        if not self.sanitized(program):
            self.assertLess(peak, 8 * 1024, "resident memory reached 8 MB")
        self.assertLess(peak - resident_before, 8 * 1024, "the flood grew resident memory by 8 MB")

    def test_a_burst_of_keys_delays_esc_by_at_most_16_characters(self):
        program = self.start()
        self.start_recital(program, speed=b"35")
        # ESC stops poem lines, not the opening line: wait until one is typed.
        program.wait_for(lambda output: re.search(rb"throat\*\r\n\r\n[A-Z]", output), what="a poem line")
        burst_at = len(program.output)
        program.type(b"x" * 3000 + b"\x1b")
        program.wait_for_bytes(FAREWELL, after=burst_at, timeout=5)
        farewell_at = program.output.find(FAREWELL_FIRST_LINE, burst_at)
        typed = CONTROL_SEQUENCE.sub(b"", bytes(program.output[burst_at:farewell_at]))
        poem_characters = len(re.sub(rb"[^ -~]", b"", typed))
        # 16 for the keys, a few more already on their way when the burst came.
        self.assertLess(poem_characters, 30, typed)

    def test_a_paste_at_the_prompt_keeps_255_characters_and_rings_for_the_rest(self):
        program = self.start()
        program.wait_for_bytes(PROMPT)
        prompt_end = len(program.output)
        program.type(b"0" * 300 + b"\r")
        program.wait_for_bytes(b"Out of range. Try again...? ", after=prompt_end)
        echoed = CONTROL_SEQUENCE.sub(b"", bytes(program.output[prompt_end:]))
        self.assertEqual(echoed.count(b"\a"), 45)
        self.assertEqual(echoed.count(b"0"), 255)

    def test_a_megabyte_pasted_at_the_prompt_keeps_memory_bounded(self):
        program = self.start_for_memory()
        program.wait_for_bytes(PROMPT)
        resident_before = self.memory_kb(program, "VmRSS")
        self.flood(program, b"0" * (1 << 20) + b"\r")
        end = program.wait_for_bytes(b"Out of range. Try again...? ", timeout=60)
        self.assertMemoryStaysBounded(program, resident_before)
        program.type(b"35\r")
        program.wait_for_bytes(WARNING[0].encode(), after=end)

    def test_a_megabyte_pasted_during_the_poem_keeps_memory_bounded(self):
        program = self.start_for_memory()
        self.start_recital(program, speed=b"35")
        resident_before = self.memory_kb(program, "VmRSS")
        self.flood(program, b"x" * (1 << 20))
        flood_end = len(program.output)
        self.assertMemoryStaysBounded(program, resident_before)
        # ESC comes last: nothing follows it to make it an Alt key.
        program.type(b"\x1b")
        program.wait_for_bytes(FAREWELL, after=flood_end, timeout=5)


if __name__ == "__main__":
    unittest.main()
